-- A small VQ150PRO drive-type database for the control-panel face tests only: the angle words
-- P07.15 and P07.16 (registers 1807 and 1808 on Modbus links, 715 and 716 on UDP), the sixteen
-- segment lengths of group 10 whose sum is the progress total, and status items 0 to 40 read as
-- three blocks of at most 16 (one Modbus read each; item 26 is the progress position; item 2
-- is signed). A parameter's index is its place in its group, so every group runs without gaps.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic settings
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', 'Run command channel', '0', '1', '0', '0', '0', '2', '-', '0:Keypad
1:Terminal
2:Communication');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', 'Rated voltage', '380', '1', '1', '1', '100', '690', 'V', '100~690V');
INSERT INTO FUNCODE_100 VALUES('2', '2', 'P00.02', 'Rated current', '10.0', '10', '1', '1', '0.1', '500.0', 'A', '0.1~500.0A');
INSERT INTO FUNCODE_100 VALUES('3', '3', 'P00.03', 'Max. output frequency', '50.00', '100', '1', '1', '10.00', '400.00', 'Hz', '10.00~400.00Hz');
INSERT INTO FUNCODE_100 VALUES('4', '4', 'P00.04', 'Reserved 4', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('5', '5', 'P00.05', 'Reserved 5', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('6', '6', 'P00.06', 'Reserved 6', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('7', '7', 'P00.07', 'Keypad set frequency', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('8', '8', 'P00.08', 'Acceleration time', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('9', '9', 'P00.09', 'Deceleration time', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
-- P07 Fault records and angle
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P07', 'Fault records and angle', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('700', '1792', 'P07.00', 'Present fault', '0', '1', '2', '1', '0', '65535', '-', 'Fault code');
INSERT INTO FUNCODE_100 VALUES('701', '1793', 'P07.01', 'Previous fault', '0', '1', '2', '1', '0', '65535', '-', 'Fault code');
INSERT INTO FUNCODE_100 VALUES('702', '1794', 'P07.02', 'Fault before that', '0', '1', '2', '1', '0', '65535', '-', 'Fault code');
INSERT INTO FUNCODE_100 VALUES('703', '1795', 'P07.03', 'Frequency at fault', '0', '1', '2', '1', '0', '65535', '-', 'Frequency at fault');
INSERT INTO FUNCODE_100 VALUES('704', '1796', 'P07.04', 'Current at fault', '0', '1', '2', '1', '0', '65535', '-', 'Current at fault');
INSERT INTO FUNCODE_100 VALUES('705', '1797', 'P07.05', 'Bus voltage at fault', '0', '1', '2', '1', '0', '65535', '-', 'Bus voltage at fault');
INSERT INTO FUNCODE_100 VALUES('706', '1798', 'P07.06', 'Temperature at fault', '0', '1', '2', '1', '0', '65535', '-', 'Temperature at fault');
INSERT INTO FUNCODE_100 VALUES('707', '1799', 'P07.07', 'Input terminals at fault', '0', '1', '2', '1', '0', '65535', '-', 'Input terminals at fault');
INSERT INTO FUNCODE_100 VALUES('708', '1800', 'P07.08', 'Output terminals at fault', '0', '1', '2', '1', '0', '65535', '-', 'Output terminals at fault');
INSERT INTO FUNCODE_100 VALUES('709', '1801', 'P07.09', 'Running hours at fault', '0', '1', '2', '1', '0', '65535', '-', 'Running hours at fault');
INSERT INTO FUNCODE_100 VALUES('710', '1802', 'P07.10', 'Reserved 10', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('711', '1803', 'P07.11', 'Reserved 11', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('712', '1804', 'P07.12', 'Reserved 12', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('713', '1805', 'P07.13', 'Reserved 13', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('714', '1806', 'P07.14', 'Reserved 14', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('715', '1807', 'P07.15', 'Angle, thousands', '0', '10', '2', '1', '0.0', '6553.5', '-', 'Whole thousands of the angle (its scale also divides the rest)');
INSERT INTO FUNCODE_100 VALUES('716', '1808', 'P07.16', 'Angle, rest', '0', '10', '2', '1', '0.0', '999.9', 'deg', 'Rest of the angle');
-- P10 Segments
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P10', 'Segments', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1000', '2560', 'P10.00', 'Segment setting 0', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1001', '2561', 'P10.01', 'Segment setting 1', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1002', '2562', 'P10.02', 'Segment setting 2', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1003', '2563', 'P10.03', 'Segment 1 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1004', '2564', 'P10.04', 'Segment setting 4', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1005', '2565', 'P10.05', 'Segment 2 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1006', '2566', 'P10.06', 'Segment setting 6', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1007', '2567', 'P10.07', 'Segment 3 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1008', '2568', 'P10.08', 'Segment setting 8', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1009', '2569', 'P10.09', 'Segment 4 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1010', '2570', 'P10.10', 'Segment setting 10', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1011', '2571', 'P10.11', 'Segment 5 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1012', '2572', 'P10.12', 'Segment setting 12', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1013', '2573', 'P10.13', 'Segment 6 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1014', '2574', 'P10.14', 'Segment setting 14', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1015', '2575', 'P10.15', 'Segment 7 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1016', '2576', 'P10.16', 'Segment setting 16', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1017', '2577', 'P10.17', 'Segment 8 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1018', '2578', 'P10.18', 'Segment setting 18', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1019', '2579', 'P10.19', 'Segment 9 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1020', '2580', 'P10.20', 'Segment setting 20', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1021', '2581', 'P10.21', 'Segment 10 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1022', '2582', 'P10.22', 'Segment setting 22', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1023', '2583', 'P10.23', 'Segment 11 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1024', '2584', 'P10.24', 'Segment setting 24', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1025', '2585', 'P10.25', 'Segment 12 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1026', '2586', 'P10.26', 'Segment setting 26', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1027', '2587', 'P10.27', 'Segment 13 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1028', '2588', 'P10.28', 'Segment setting 28', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1029', '2589', 'P10.29', 'Segment 14 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1030', '2590', 'P10.30', 'Segment setting 30', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1031', '2591', 'P10.31', 'Segment 15 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1032', '2592', 'P10.32', 'Segment setting 32', '0', '1', '0', '1', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('1033', '2593', 'P10.33', 'Segment 16 length', '0', '1', '0', '1', '0', '65535', '-', '0~65535');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '12288', '12288', 'S00', 'Running state', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('1', '12289', '12289', 'S01', 'Speed', '100', '77', '11', '1');
INSERT INTO STATUS VALUES('2', '12290', '12290', 'S02', 'Load current', '-10', '77', '11', '1');
INSERT INTO STATUS VALUES('3', '12291', '12291', 'S03', 'Status 3', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('4', '12292', '12292', 'S04', 'Status 4', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('5', '12293', '12293', 'S05', 'Status 5', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('6', '12294', '12294', 'S06', 'Step', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('7', '12295', '12295', 'S07', 'Status 7', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('8', '12296', '12296', 'S08', 'Status 8', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('9', '12297', '12297', 'S09', 'Status 9', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('10', '12298', '12298', 'S10', 'Status 10', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('11', '12299', '12299', 'S11', 'Status 11', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('12', '12300', '12300', 'S12', 'Status 12', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('13', '12301', '12301', 'S13', 'Status 13', '1', '77', '11', '1');
INSERT INTO STATUS VALUES('14', '12302', '12302', 'S14', 'Status 14', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('15', '12303', '12303', 'S15', 'Status 15', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('16', '12304', '12304', 'S16', 'Status 16', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('17', '12305', '12305', 'S17', 'Status 17', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('18', '12306', '12306', 'S18', 'Status 18', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('19', '12307', '12307', 'S19', 'Status 19', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('20', '12308', '12308', 'S20', 'Status 20', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('21', '12309', '12309', 'S21', 'Status 21', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('22', '12310', '12310', 'S22', 'Status 22', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('23', '12311', '12311', 'S23', 'Status 23', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('24', '12312', '12312', 'S24', 'Status 24', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('25', '12313', '12313', 'S25', 'Status 25', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('26', '12314', '12314', 'S26', 'Progress position', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('27', '12315', '12315', 'S27', 'Status 27', '1', '77', '22', '1');
INSERT INTO STATUS VALUES('28', '12316', '12316', 'S28', 'Cycles', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('29', '12317', '12317', 'S29', 'Status 29', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('30', '12318', '12318', 'S30', 'Status 30', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('31', '12319', '12319', 'S31', 'Status 31', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('32', '12320', '12320', 'S32', 'Status 32', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('33', '12321', '12321', 'S33', 'Status 33', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('34', '12322', '12322', 'S34', 'Status 34', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('35', '12323', '12323', 'S35', 'Status 35', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('36', '12324', '12324', 'S36', 'Status 36', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('37', '12325', '12325', 'S37', 'Status 37', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('38', '12326', '12326', 'S38', 'Status 38', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('39', '12327', '12327', 'S39', 'Batch', '1', '77', '33', '1');
INSERT INTO STATUS VALUES('40', '12328', '12328', 'S40', 'Pieces', '1', '77', '33', '1');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'F01', 'Overcurrent', 'Load surge', 'Check the load');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('12289', '1', 'Speed', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Speed');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('12289', '1', 'Speed', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Speed');
COMMIT;
