-- The model list: one row per supported drive model and its special registers
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  MACHINE_LIST(machineName varchar, ethAddr varchar, comAddr varchar,controlAddr varchar, faultType varchar,         statusType varchar, factoryGroup varchar, pswAddr varchar, pswFaultCode varchar, faultPosition varchar,        faultStartAddr varchar, faultCount varchar, controlID varchar, machineCode varchar, pswInput varchar,unsupportLan varchar);
INSERT INTO MACHINE_LIST VALUES('KV300', '12302', '12302', '8192', '1', '1', '99', '1536', '5', '1792', '1795', '7', '127', '768', '1536', '');
INSERT INTO MACHINE_LIST VALUES('VQ7400', '709', '709', '8192', '2', '1', '99', '25861', '5', '4320', '800', '6', '65151', '7400', '1285', '');
INSERT INTO MACHINE_LIST VALUES('uMPX', '12312', '12312', '8192', '1', '1', '99', '1028', '5', '12304', '2304', '6', '63', '-1', '1028', '');

COMMIT;
