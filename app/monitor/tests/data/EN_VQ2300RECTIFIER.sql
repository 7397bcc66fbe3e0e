-- A small VQ2300 rectifier database for the fault view tests only: eight fault-record parameters
-- after the fault code at P07.00, of which the view leaves out the sixth and seventh.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', 'Control mode', '0', '1', '0', '0', '0', '1', '-', '0:Local
1:Remote');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', 'Rated voltage', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P07', 'Fault record', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1792', '1792', 'P07.00', 'Current fault', '0', '1', '2', '1', '0', '65535', '-', 'Code of the active fault');
INSERT INTO FUNCODE_100 VALUES('1793', '1793', 'P07.01', 'Frequency at fault', '0', '100', '2', '1', '0', '655.35', 'Hz', '-');
INSERT INTO FUNCODE_100 VALUES('1794', '1794', 'P07.02', 'Current at fault', '0', '10', '2', '1', '0', '6553.5', 'A', '-');
INSERT INTO FUNCODE_100 VALUES('1795', '1795', 'P07.03', 'Bus voltage at fault', '0', '1', '2', '1', '0', '65535', 'V', '-');
INSERT INTO FUNCODE_100 VALUES('1796', '1796', 'P07.04', 'Temperature at fault', '0', '1', '2', '1', '0', '65535', 'C', '-');
INSERT INTO FUNCODE_100 VALUES('1797', '1797', 'P07.05', 'Input terminals at fault', '0', '1', '2', '0', '0', '65535', '-', '0:Off
1:On');
INSERT INTO FUNCODE_100 VALUES('1798', '1798', 'P07.06', 'Output terminals at fault', '0x0000', '1', '2', '2', '0x0000', '0xFFFF', '-', '0x0000~0xFFFF');
INSERT INTO FUNCODE_100 VALUES('1799', '1799', 'P07.07', 'Running hours at fault', '0', '1', '2', '1', '0', '65535', 'h', '-');
INSERT INTO FUNCODE_100 VALUES('1800', '1800', 'P07.08', 'Rectifier state at fault', '0', '1', '2', '0', '0', '65535', '-', '0:Off
1:On');
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P18', 'Power units', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('4608', '4608', 'P18.00', 'Unit 1 current', '10.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4609', '4609', 'P18.01', 'Unit 1 voltage', '780', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4610', '4610', 'P18.02', 'Unit 1 temperature 1', '35', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('4611', '4611', 'P18.03', 'Unit 1 temperature 2', '40', '1', '2', '1', '0', '200', 'C', 'Capacitor');
INSERT INTO FUNCODE_100 VALUES('4612', '4612', 'P18.04', 'Unit 1 reserve 4', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4613', '4613', 'P18.05', 'Unit 1 state', '0', '1', '2', '1', '0', '2', '-', 'State, as P19.00 names it');
INSERT INTO FUNCODE_100 VALUES('4614', '4614', 'P18.06', 'Unit 1 reserve 6', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4615', '4615', 'P18.07', 'Unit 1 reserve 7', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4616', '4616', 'P18.08', 'Unit 1 hours', '100', '1', '2', '1', '0', '65535', 'h', 'Running hours');
INSERT INTO FUNCODE_100 VALUES('4617', '4617', 'P18.09', 'Unit 1 version', '0x0100', '1', '2', '2', '0x0000', '0xFFFF', '-', 'Firmware version');
INSERT INTO FUNCODE_100 VALUES('4618', '4618', 'P18.10', 'Unit 2 current', '11.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4619', '4619', 'P18.11', 'Unit 2 voltage', '781', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4620', '4620', 'P18.12', 'Unit 2 temperature 1', '36', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('4621', '4621', 'P18.13', 'Unit 2 temperature 2', '41', '1', '2', '1', '0', '200', 'C', 'Capacitor');
INSERT INTO FUNCODE_100 VALUES('4622', '4622', 'P18.14', 'Unit 2 reserve 4', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4623', '4623', 'P18.15', 'Unit 2 state', '1', '1', '2', '1', '0', '2', '-', 'State, as P19.00 names it');
INSERT INTO FUNCODE_100 VALUES('4624', '4624', 'P18.16', 'Unit 2 reserve 6', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4625', '4625', 'P18.17', 'Unit 2 reserve 7', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4626', '4626', 'P18.18', 'Unit 2 hours', '200', '1', '2', '1', '0', '65535', 'h', 'Running hours');
INSERT INTO FUNCODE_100 VALUES('4627', '4627', 'P18.19', 'Unit 2 version', '0x0101', '1', '2', '2', '0x0000', '0xFFFF', '-', 'Firmware version');
INSERT INTO FUNCODE_100 VALUES('4628', '4628', 'P18.20', 'Unit 3 current', '12.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4629', '4629', 'P18.21', 'Unit 3 voltage', '782', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4630', '4630', 'P18.22', 'Unit 3 temperature 1', '37', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('4631', '4631', 'P18.23', 'Unit 3 temperature 2', '42', '1', '2', '1', '0', '200', 'C', 'Capacitor');
INSERT INTO FUNCODE_100 VALUES('4632', '4632', 'P18.24', 'Unit 3 reserve 4', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4633', '4633', 'P18.25', 'Unit 3 state', '2', '1', '2', '1', '0', '2', '-', 'State, as P19.00 names it');
INSERT INTO FUNCODE_100 VALUES('4634', '4634', 'P18.26', 'Unit 3 reserve 6', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4635', '4635', 'P18.27', 'Unit 3 reserve 7', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4636', '4636', 'P18.28', 'Unit 3 hours', '300', '1', '2', '1', '0', '65535', 'h', 'Running hours');
INSERT INTO FUNCODE_100 VALUES('4637', '4637', 'P18.29', 'Unit 3 version', '0x0102', '1', '2', '2', '0x0000', '0xFFFF', '-', 'Firmware version');
INSERT INTO FUNCODE_100 VALUES('4638', '4638', 'P18.30', 'Unit 4 current', '13.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4639', '4639', 'P18.31', 'Unit 4 voltage', '783', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4640', '4640', 'P18.32', 'Unit 4 temperature 1', '38', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('4641', '4641', 'P18.33', 'Unit 4 temperature 2', '43', '1', '2', '1', '0', '200', 'C', 'Capacitor');
INSERT INTO FUNCODE_100 VALUES('4642', '4642', 'P18.34', 'Unit 4 reserve 4', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4643', '4643', 'P18.35', 'Unit 4 state', '0', '1', '2', '1', '0', '2', '-', 'State, as P19.00 names it');
INSERT INTO FUNCODE_100 VALUES('4644', '4644', 'P18.36', 'Unit 4 reserve 6', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4645', '4645', 'P18.37', 'Unit 4 reserve 7', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4646', '4646', 'P18.38', 'Unit 4 hours', '400', '1', '2', '1', '0', '65535', 'h', 'Running hours');
INSERT INTO FUNCODE_100 VALUES('4647', '4647', 'P18.39', 'Unit 4 version', '0x0103', '1', '2', '2', '0x0000', '0xFFFF', '-', 'Firmware version');
INSERT INTO FUNCODE_100 VALUES('4648', '4648', 'P18.40', 'Unit 5 current', '14.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4649', '4649', 'P18.41', 'Unit 5 voltage', '784', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4650', '4650', 'P18.42', 'Unit 5 temperature 1', '39', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('4651', '4651', 'P18.43', 'Unit 5 temperature 2', '44', '1', '2', '1', '0', '200', 'C', 'Capacitor');
INSERT INTO FUNCODE_100 VALUES('4652', '4652', 'P18.44', 'Unit 5 reserve 4', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4653', '4653', 'P18.45', 'Unit 5 state', '1', '1', '2', '1', '0', '2', '-', 'State, as P19.00 names it');
INSERT INTO FUNCODE_100 VALUES('4654', '4654', 'P18.46', 'Unit 5 reserve 6', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4655', '4655', 'P18.47', 'Unit 5 reserve 7', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4656', '4656', 'P18.48', 'Unit 5 hours', '500', '1', '2', '1', '0', '65535', 'h', 'Running hours');
INSERT INTO FUNCODE_100 VALUES('4657', '4657', 'P18.49', 'Unit 5 version', '0x0104', '1', '2', '2', '0x0000', '0xFFFF', '-', 'Firmware version');
INSERT INTO FUNCODE_100 VALUES('4658', '4658', 'P18.50', 'Unit 6 current', '15.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4659', '4659', 'P18.51', 'Unit 6 voltage', '785', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4660', '4660', 'P18.52', 'Unit 6 temperature 1', '40', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('4661', '4661', 'P18.53', 'Unit 6 temperature 2', '45', '1', '2', '1', '0', '200', 'C', 'Capacitor');
INSERT INTO FUNCODE_100 VALUES('4662', '4662', 'P18.54', 'Unit 6 reserve 4', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4663', '4663', 'P18.55', 'Unit 6 state', '2', '1', '2', '1', '0', '2', '-', 'State, as P19.00 names it');
INSERT INTO FUNCODE_100 VALUES('4664', '4664', 'P18.56', 'Unit 6 reserve 6', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4665', '4665', 'P18.57', 'Unit 6 reserve 7', '0', '1', '2', '1', '0', '65535', '-', 'Not shown');
INSERT INTO FUNCODE_100 VALUES('4666', '4666', 'P18.58', 'Unit 6 hours', '600', '1', '2', '1', '0', '65535', 'h', 'Running hours');
INSERT INTO FUNCODE_100 VALUES('4667', '4667', 'P18.59', 'Unit 6 version', '0x0105', '1', '2', '2', '0x0000', '0xFFFF', '-', 'Firmware version');
INSERT INTO FUNCODE_100 VALUES('4668', '4668', 'P18.60', 'Unit 7 current', '16.5', '10', '2', '1', '0', '6553.5', 'A', 'Output current of the unit');
INSERT INTO FUNCODE_100 VALUES('4669', '4669', 'P18.61', 'Unit 7 voltage', '786', '1', '2', '1', '0', '65535', 'V', 'DC voltage of the unit');
INSERT INTO FUNCODE_100 VALUES('4670', '4670', 'P18.62', 'Unit 7 temperature 1', '41', '1', '2', '1', '0', '200', 'C', 'Heat sink');
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P19', 'Unit states', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('4864', '4864', 'P19.00', 'Unit state names', '0', '1', '2', '0', '0', '2', '-', '0:Normal
1:Running
2:Faulted');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '12288', '12288', 'S00', 'Running state', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('1', '12289', '12289', 'S01', 'Set frequency', '100', '66', '11', '0');
INSERT INTO STATUS VALUES('2', '12290', '12290', 'S02', 'Output frequency', '100', '66', '11', '0');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'F01', 'Unit overcurrent', 'Load surge', 'Check the load');
INSERT INTO ALARM VALUES('2', 'F02', 'Unit overvoltage', 'Deceleration too fast', 'Lengthen the deceleration');
INSERT INTO ALARM VALUES('3', 'F03', 'Unit overheat', 'Fan stopped', 'Check the fan');
INSERT INTO ALARM VALUES('9', 'F09', 'Phase loss', 'Input phase lost', 'Check the input fuses');
CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('12290', '1', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('12290', '1', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');
COMMIT;
