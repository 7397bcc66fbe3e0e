-- A tiny VQ610RECTIFIER drive-type database for the control-panel face tests only: the rectifier, whose run buttons the panel
-- labels by their own texts.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', 'Run command channel', '0', '1', '0', '0', '0', '2', '-', '0:Keypad
1:Terminal
2:Communication');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', 'Rated voltage', '380', '1', '1', '1', '100', '690', 'V', '100~690V');
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P07', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('700', '1792', 'P07.00', 'Present fault', '0', '1', '2', '1', '0', '65535', '-', 'Fault code');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '12288', '12288', 'S00', 'Running state', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('1', '12289', '12289', 'S01', 'Output frequency', '100', '77', '11', '1');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'F01', 'Overcurrent', 'Load surge', 'Check the load');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('12289', '1', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('12289', '1', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');
COMMIT;
