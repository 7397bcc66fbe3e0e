-- A small VQ19 drive-type database for the SD-card import tests only: one FUNCODE table of version
-- 1.00, signal tables, and an SDSIGNAL table whose codes 1, 5 and 43 are scaled by their rated
-- value, 7 is signed and 9 a plain value.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', 'Control mode', '0', '1', '0', '0', '0', '2', '-', '0:V/F control
1:Vector control
2:Torque control');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', 'Rated voltage', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '4096', '4096', 'S00', 'Running state', '1', '66', '11', '1');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'F01', 'Overcurrent', 'Load surge', 'Check the load');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('12288', '1', 'Cell voltage A', '1', '10', 'V', '1000', '0', '0', 'P00.00', '0', '1', '100.0', '1', 'Cell DC voltage, phase A');
INSERT INTO COMSIGNAL VALUES('12289', '2', 'Cell voltage B', '1', '10', 'V', '1000', '0', '0', 'P00.00', '0', '1', '100.0', '1', 'Cell DC voltage, phase B');
INSERT INTO COMSIGNAL VALUES('12290', '3', 'Cell voltage C', '1', '10', 'V', '1000', '0', '0', 'P00.00', '0', '1', '100.0', '1', 'Cell DC voltage, phase C');
INSERT INTO COMSIGNAL VALUES('12291', '4', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('12288', '1', 'Cell voltage A', '1', '10', 'V', '1000', '0', '0', 'P00.00', '0', '1', '100.0', '1', 'Cell DC voltage, phase A');
INSERT INTO ETHSIGNAL VALUES('12289', '2', 'Cell voltage B', '1', '10', 'V', '1000', '0', '0', 'P00.00', '0', '1', '100.0', '1', 'Cell DC voltage, phase B');
INSERT INTO ETHSIGNAL VALUES('12290', '3', 'Cell voltage C', '1', '10', 'V', '1000', '0', '0', 'P00.00', '0', '1', '100.0', '1', 'Cell DC voltage, phase C');
INSERT INTO ETHSIGNAL VALUES('12291', '4', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', 'Output voltage', '1', '1', 'V', '11000', '0', '0', 'P00.01', '10');
INSERT INTO SDSIGNAL VALUES('5', 'Output current', '10', '2', 'A', '6000', '0', '0', 'P00.01', '100');
INSERT INTO SDSIGNAL VALUES('7', 'Output torque', '-10', '0', '%', '3000', '-3000', '0', 'P00.00', '0');
INSERT INTO SDSIGNAL VALUES('43', 'Bus voltage', '1', '1', 'V', '20000', '0', '0', 'P00.00', '1');
INSERT INTO SDSIGNAL VALUES('9', 'Speed', '1', '0', 'rpm', '3000', '-3000', '0', 'P00.00', '0');
COMMIT;
