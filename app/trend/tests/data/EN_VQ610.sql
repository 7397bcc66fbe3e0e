-- A small VQ610 drive-type database for the trend-file tests only: one plain FUNCODE table (the
-- model list keeps its version as a single blank), and signal tables whose first rows carry the
-- registers 0x3000 to 0x3002 that old VQ610 pages stored with a wrong rated value.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
INSERT INTO FUNCODE VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE VALUES('0', '0', 'P00.00', 'Control mode', '0', '1', '0', '0', '0', '2', '-', '0:V/F control
1:Vector control
2:Torque control');
INSERT INTO FUNCODE VALUES('1', '1', 'P00.01', 'Rated voltage', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');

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
COMMIT;
