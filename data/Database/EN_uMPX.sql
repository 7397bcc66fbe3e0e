-- uMPX power-unit drive, English, function-code versions 1.00 and 1.01
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic settings
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', 'Run command source', '0', '1', '0', '0', '0', '2', '-', '0:Keypad
1:Terminal
2:Communication');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', 'Speed reference source', '0', '1', '0', '0', '0', '2', '-', '0:Digital
1:Analogue
2:Communication');
INSERT INTO FUNCODE_100 VALUES('2', '2', 'P00.02', 'Max. frequency', '50.00', '100', '1', '1', '10.00', '100.00', 'Hz', '10.00~100.00Hz');
INSERT INTO FUNCODE_100 VALUES('3', '3', 'P00.03', 'Digital speed reference', '50.00', '100', '0', '1', '0.00', 'P00.02', 'Hz', '0.00Hz~P00.02');
INSERT INTO FUNCODE_100 VALUES('4', '4', 'P00.04', 'Acceleration time', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_100 VALUES('5', '5', 'P00.05', 'Deceleration time', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_100 VALUES('6', '6', 'P00.06', 'Stop mode', '0', '1', '0', '0', '0', '1', '-', '0:Ramp to stop
1:Coast to stop');
-- P01 Motor
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P01', 'Motor', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('256', '256', 'P01.00', 'Motor rated voltage', '3300', '1', '1', '1', '1000', '11000', 'V', '1000~11000V');
INSERT INTO FUNCODE_100 VALUES('257', '257', 'P01.01', 'Motor rated current', '200.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_100 VALUES('258', '258', 'P01.02', 'Motor rated frequency', '50.00', '100', '1', '1', '10.00', 'P00.02', 'Hz', '10.00Hz~P00.02');
INSERT INTO FUNCODE_100 VALUES('259', '259', 'P01.03', 'Motor rated speed', '1480', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
-- P02 Power units
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P02', 'Power units', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('512', '512', 'P02.00', 'Units per phase', '4', '1', '1', '1', '1', '9', '-', '1~9');
INSERT INTO FUNCODE_100 VALUES('513', '513', 'P02.01', 'Unit DC voltage rating', '900', '1', '1', '1', '600', '1200', 'V', '600~1200V');
INSERT INTO FUNCODE_100 VALUES('514', '514', 'P02.02', 'Unit fault handling', '1', '1', '0', '0', '0', '1', '-', '0:Trip
1:Bypass and continue');
INSERT INTO FUNCODE_100 VALUES('515', '515', 'P02.03', 'Unit fan control', '0', '1', '0', '0', '0', '1', '-', '0:Always on
1:On while running');
-- P04 Protection
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P04', 'Protection', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1024', '1024', 'P04.00', 'Overcurrent level', '160.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0%');
INSERT INTO FUNCODE_100 VALUES('1025', '1025', 'P04.01', 'Motor overload time constant', '10.0', '10', '0', '1', '1.0', '60.0', 'min', '1.0~60.0min');
INSERT INTO FUNCODE_100 VALUES('1026', '1026', 'P04.02', 'Alarm relay function', '0x0003', '1', '0', '2', '0', '65535', '-', 'BIT0:Unit alarm
BIT1:Overload alarm
BIT2:Fan alarm');
INSERT INTO FUNCODE_100 VALUES('1027', '1027', 'P04.03', 'Restart after fault', '0', '1', '0', '1', '0', '5', '-', '0 (off)~5 attempts');
INSERT INTO FUNCODE_100 VALUES('1028', '1028', 'P04.04', 'User password', '0', '1', '0', '3', '0', '65535', '-', '0~65535; 0 clears the password');
-- P09 Fault records
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P09', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('2304', '2304', 'P09.00', 'Fault code', '0', '1', '2', '1', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_100 VALUES('2305', '2305', 'P09.01', 'Frequency at fault', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', 'read only');
INSERT INTO FUNCODE_100 VALUES('2306', '2306', 'P09.02', 'Current at fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', 'read only');
INSERT INTO FUNCODE_100 VALUES('2307', '2307', 'P09.03', 'Output voltage at fault', '0', '1', '2', '1', '0', '65535', 'V', 'read only');
INSERT INTO FUNCODE_100 VALUES('2308', '2308', 'P09.04', 'Unit at fault', '0', '1', '2', '1', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_100 VALUES('2309', '2309', 'P09.05', 'Day of fault', '0', '1', '2', '1', '0', '65535', '-', 'read only');
-- P99 Factory parameters
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P99', 'Factory parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('25344', '25344', 'P99.00', 'Factory password', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('25345', '25345', 'P99.01', 'Current sensor ratio', 'By model', '1', '1', '1', '100', '5000', '-', '100~5000; set by the model');
INSERT INTO FUNCODE_100 VALUES('25346', '25346', 'P99.02', 'Voltage sensor ratio', '1000', '1', '1', '1', '100', '5000', '-', '100~5000');
INSERT INTO FUNCODE_100 VALUES('Communication parameters: command and state registers', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('8192', '8192', 'P00.00', 'Control command', '0', '1', '0', '0', '0', '7', '-', '0:No command
1:Run
5:Stop
7:Fault reset');
INSERT INTO FUNCODE_100 VALUES('12312', '12312', 'P00.01', 'Drive model code', '0', '1', '2', '1', '0', '65535', '-', 'Model code the drive reports (read only)');
INSERT INTO FUNCODE_100 VALUES('12304', '12304', 'P00.02', 'Fault word 1', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 1 (read only)');
INSERT INTO FUNCODE_100 VALUES('12305', '12305', 'P00.03', 'Fault word 2', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 2 (read only)');
INSERT INTO FUNCODE_100 VALUES('12306', '12306', 'P00.04', 'Fault word 3', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 3 (read only)');
INSERT INTO FUNCODE_100 VALUES('12307', '12307', 'P00.05', 'Fault word 4', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 4 (read only)');

CREATE  TABLE  FUNCODE_101(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic settings
INSERT INTO FUNCODE_101 VALUES('Function code group', 'P00', 'Basic settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('0', '0', 'P00.00', 'Run command source', '0', '1', '0', '0', '0', '2', '-', '0:Keypad
1:Terminal
2:Communication');
INSERT INTO FUNCODE_101 VALUES('1', '1', 'P00.01', 'Speed reference source', '0', '1', '0', '0', '0', '2', '-', '0:Digital
1:Analogue
2:Communication');
INSERT INTO FUNCODE_101 VALUES('2', '2', 'P00.02', 'Max. frequency', '50.00', '100', '1', '1', '10.00', '100.00', 'Hz', '10.00~100.00Hz');
INSERT INTO FUNCODE_101 VALUES('3', '3', 'P00.03', 'Digital speed reference', '50.00', '100', '0', '1', '0.00', 'P00.02', 'Hz', '0.00Hz~P00.02');
INSERT INTO FUNCODE_101 VALUES('4', '4', 'P00.04', 'Acceleration time', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_101 VALUES('5', '5', 'P00.05', 'Deceleration time', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_101 VALUES('6', '6', 'P00.06', 'Stop mode', '0', '1', '0', '0', '0', '1', '-', '0:Ramp to stop
1:Coast to stop');
INSERT INTO FUNCODE_101 VALUES('7', '7', 'P00.07', 'Skip frequency', '0.00', '100', '0', '1', '0.00', 'P00.02', 'Hz', '0.00Hz~P00.02');
-- P01 Motor
INSERT INTO FUNCODE_101 VALUES('Function code group', 'P01', 'Motor', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('256', '256', 'P01.00', 'Motor rated voltage', '3300', '1', '1', '1', '1000', '11000', 'V', '1000~11000V');
INSERT INTO FUNCODE_101 VALUES('257', '257', 'P01.01', 'Motor rated current', '200.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_101 VALUES('258', '258', 'P01.02', 'Motor rated frequency', '50.00', '100', '1', '1', '10.00', 'P00.02', 'Hz', '10.00Hz~P00.02');
INSERT INTO FUNCODE_101 VALUES('259', '259', 'P01.03', 'Motor rated speed', '1480', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
-- P02 Power units
INSERT INTO FUNCODE_101 VALUES('Function code group', 'P02', 'Power units', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('512', '512', 'P02.00', 'Units per phase', '4', '1', '1', '1', '1', '9', '-', '1~9');
INSERT INTO FUNCODE_101 VALUES('513', '513', 'P02.01', 'Unit DC voltage rating', '900', '1', '1', '1', '600', '1200', 'V', '600~1200V');
INSERT INTO FUNCODE_101 VALUES('514', '514', 'P02.02', 'Unit fault handling', '1', '1', '0', '0', '0', '1', '-', '0:Trip
1:Bypass and continue');
INSERT INTO FUNCODE_101 VALUES('515', '515', 'P02.03', 'Unit fan control', '0', '1', '0', '0', '0', '1', '-', '0:Always on
1:On while running');
-- P04 Protection
INSERT INTO FUNCODE_101 VALUES('Function code group', 'P04', 'Protection', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('1024', '1024', 'P04.00', 'Overcurrent level', '160.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0%');
INSERT INTO FUNCODE_101 VALUES('1025', '1025', 'P04.01', 'Motor overload time constant', '10.0', '10', '0', '1', '1.0', '60.0', 'min', '1.0~60.0min');
INSERT INTO FUNCODE_101 VALUES('1026', '1026', 'P04.02', 'Alarm relay function', '0x0003', '1', '0', '2', '0', '65535', '-', 'BIT0:Unit alarm
BIT1:Overload alarm
BIT2:Fan alarm');
INSERT INTO FUNCODE_101 VALUES('1027', '1027', 'P04.03', 'Restart after fault', '0', '1', '0', '1', '0', '5', '-', '0 (off)~5 attempts');
INSERT INTO FUNCODE_101 VALUES('1028', '1028', 'P04.04', 'User password', '0', '1', '0', '3', '0', '65535', '-', '0~65535; 0 clears the password');
-- P09 Fault records
INSERT INTO FUNCODE_101 VALUES('Function code group', 'P09', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('2304', '2304', 'P09.00', 'Fault code', '0', '1', '2', '1', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_101 VALUES('2305', '2305', 'P09.01', 'Frequency at fault', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', 'read only');
INSERT INTO FUNCODE_101 VALUES('2306', '2306', 'P09.02', 'Current at fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', 'read only');
INSERT INTO FUNCODE_101 VALUES('2307', '2307', 'P09.03', 'Output voltage at fault', '0', '1', '2', '1', '0', '65535', 'V', 'read only');
INSERT INTO FUNCODE_101 VALUES('2308', '2308', 'P09.04', 'Unit at fault', '0', '1', '2', '1', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_101 VALUES('2309', '2309', 'P09.05', 'Day of fault', '0', '1', '2', '1', '0', '65535', '-', 'read only');
-- P99 Factory parameters
INSERT INTO FUNCODE_101 VALUES('Function code group', 'P99', 'Factory parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('25344', '25344', 'P99.00', 'Factory password', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_101 VALUES('25345', '25345', 'P99.01', 'Current sensor ratio', 'By model', '1', '1', '1', '100', '5000', '-', '100~5000; set by the model');
INSERT INTO FUNCODE_101 VALUES('25346', '25346', 'P99.02', 'Voltage sensor ratio', '1000', '1', '1', '1', '100', '5000', '-', '100~5000');
INSERT INTO FUNCODE_101 VALUES('Communication parameters: command and state registers', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('8192', '8192', 'P00.00', 'Control command', '0', '1', '0', '0', '0', '7', '-', '0:No command
1:Run
5:Stop
7:Fault reset');
INSERT INTO FUNCODE_101 VALUES('12312', '12312', 'P00.01', 'Drive model code', '0', '1', '2', '1', '0', '65535', '-', 'Model code the drive reports (read only)');
INSERT INTO FUNCODE_101 VALUES('12304', '12304', 'P00.02', 'Fault word 1', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 1 (read only)');
INSERT INTO FUNCODE_101 VALUES('12305', '12305', 'P00.03', 'Fault word 2', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 2 (read only)');
INSERT INTO FUNCODE_101 VALUES('12306', '12306', 'P00.04', 'Fault word 3', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 3 (read only)');
INSERT INTO FUNCODE_101 VALUES('12307', '12307', 'P00.05', 'Fault word 4', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits of the power units, word 4 (read only)');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '4096', '4096', 'S00', 'Running state', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('1', '4097', '4097', 'S01', 'Power unit state', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('2', '4098', '4098', 'S02', 'Main breaker QF', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('3', '4099', '4099', 'S03', 'Contactor KM1', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('4', '4100', '4100', 'S04', 'Output frequency', '100', '66', '11', '1');
INSERT INTO STATUS VALUES('5', '4101', '4101', 'S05', 'Contactor KM2', '1', '55', '22', '1');
INSERT INTO STATUS VALUES('6', '4102', '4102', 'S06', 'Pair selection', '1', '55', '22', '0');
INSERT INTO STATUS VALUES('7', '4103', '4103', 'S07', 'First pair lock', '1', '55', '22', '0');
INSERT INTO STATUS VALUES('8', '4104', '4104', 'S08', 'Alarm state', '1', '55', '22', '1');
INSERT INTO STATUS VALUES('9', '4105', '4105', 'S09', 'Fault state', '1', '55', '22', '1');
INSERT INTO STATUS VALUES('10', '4106', '4106', 'S10', 'Output voltage', '1', '33', '33', '1');
INSERT INTO STATUS VALUES('11', '4107', '4107', 'S11', 'Output current', '10', '33', '33', '1');
INSERT INTO STATUS VALUES('12', '4108', '4108', 'S12', 'Input voltage', '1', '33', '33', '1');
INSERT INTO STATUS VALUES('13', '4109', '4109', 'S13', 'Highest unit temperature', '-10', '33', '33', '1');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'U1F01', 'Overcurrent', 'Load surge or output short circuit', 'Check the motor, the cables and the load');
INSERT INTO ALARM VALUES('2', 'U1F02', 'Motor overload', 'Load above rating for too long', 'Reduce the load');
INSERT INTO ALARM VALUES('3', 'U1F03', 'Unit overvoltage', 'Deceleration too fast', 'Increase the deceleration time');
INSERT INTO ALARM VALUES('4', 'U1F04', 'Unit undervoltage', 'Supply dip; unit input fuse blown', 'Check the supply and the fuses');
INSERT INTO ALARM VALUES('5', 'U1F05', 'Unit overheat', 'Unit fan fault; heat sink dirty', 'Check the fan; clean the heat sink');
INSERT INTO ALARM VALUES('6', 'U1F06', 'Unit link lost', 'Optical link to a unit broken', 'Check the fibre link of the unit');
INSERT INTO ALARM VALUES('7', 'U1F07', 'Ground fault', 'Insulation fault on the output', 'Measure the insulation of the motor and the cables');
INSERT INTO ALARM VALUES('8', 'U1F08', 'Input phase loss', 'One input phase missing', 'Check the input breaker and the supply');
INSERT INTO ALARM VALUES('9', 'U1F09', 'Module IGBT fault', 'IGBT overcurrent or driver fault in a module', 'Replace the module');
INSERT INTO ALARM VALUES('10', 'U1F10', 'Module capacitor fault', 'DC capacitor of a module out of tolerance', 'Replace the module');
INSERT INTO ALARM VALUES('11', 'U1F11', 'Reactor overheat', 'Output reactor too hot', 'Check the reactor cooling');
INSERT INTO ALARM VALUES('12', 'U1F12', 'Breaker QF fault', 'The main breaker QF did not switch', 'Check QF and its control circuit');
INSERT INTO ALARM VALUES('13', 'U1F13', 'Contactor KM1 fault', 'The contactor KM1 did not switch', 'Check KM1 and its control circuit');
INSERT INTO ALARM VALUES('14', 'U1F14', 'Contactor KM2 fault', 'The contactor KM2 did not switch', 'Check KM2 and its control circuit');
INSERT INTO ALARM VALUES('15', 'U1F15', 'Grid voltage out of range', 'The grid voltage left its permitted range', 'Check the grid voltage');
INSERT INTO ALARM VALUES('16', 'U1F16', 'Controller fault', 'The controller reports an internal error', 'Restart the controller; ask for support');
INSERT INTO ALARM VALUES('17', 'U2F01', 'Overcurrent (U2)', 'Load surge or output short circuit', 'Check the motor, the cables and the load');
INSERT INTO ALARM VALUES('18', 'U2F02', 'Motor overload (U2)', 'Load above rating for too long', 'Reduce the load');
INSERT INTO ALARM VALUES('19', 'U2F03', 'Unit overvoltage (U2)', 'Deceleration too fast', 'Increase the deceleration time');
INSERT INTO ALARM VALUES('20', 'U2F04', 'Unit undervoltage (U2)', 'Supply dip; unit input fuse blown', 'Check the supply and the fuses');
INSERT INTO ALARM VALUES('21', 'U2F05', 'Unit overheat (U2)', 'Unit fan fault; heat sink dirty', 'Check the fan; clean the heat sink');
INSERT INTO ALARM VALUES('22', 'U2F06', 'Unit link lost (U2)', 'Optical link to a unit broken', 'Check the fibre link of the unit');
INSERT INTO ALARM VALUES('23', 'U2F07', 'Ground fault (U2)', 'Insulation fault on the output', 'Measure the insulation of the motor and the cables');
INSERT INTO ALARM VALUES('24', 'U2F08', 'Input phase loss (U2)', 'One input phase missing', 'Check the input breaker and the supply');
INSERT INTO ALARM VALUES('25', 'U2F09', 'Module IGBT fault (U2)', 'IGBT overcurrent or driver fault in a module', 'Replace the module');
INSERT INTO ALARM VALUES('26', 'U2F10', 'Module capacitor fault (U2)', 'DC capacitor of a module out of tolerance', 'Replace the module');
INSERT INTO ALARM VALUES('27', 'U2F11', 'Reactor overheat (U2)', 'Output reactor too hot', 'Check the reactor cooling');
INSERT INTO ALARM VALUES('28', 'U2F12', 'Breaker QF fault (U2)', 'The main breaker QF did not switch', 'Check QF and its control circuit');
INSERT INTO ALARM VALUES('29', 'U2F13', 'Contactor KM1 fault (U2)', 'The contactor KM1 did not switch', 'Check KM1 and its control circuit');
INSERT INTO ALARM VALUES('30', 'U2F14', 'Contactor KM2 fault (U2)', 'The contactor KM2 did not switch', 'Check KM2 and its control circuit');
INSERT INTO ALARM VALUES('31', 'U2F15', 'Grid voltage out of range (U2)', 'The grid voltage left its permitted range', 'Check the grid voltage');
INSERT INTO ALARM VALUES('32', 'U2F16', 'Controller fault (U2)', 'The controller reports an internal error', 'Restart the controller; ask for support');
INSERT INTO ALARM VALUES('33', 'U3F01', 'Overcurrent (U3)', 'Load surge or output short circuit', 'Check the motor, the cables and the load');
INSERT INTO ALARM VALUES('34', 'U3F02', 'Motor overload (U3)', 'Load above rating for too long', 'Reduce the load');
INSERT INTO ALARM VALUES('35', 'U3F03', 'Unit overvoltage (U3)', 'Deceleration too fast', 'Increase the deceleration time');
INSERT INTO ALARM VALUES('36', 'U3F04', 'Unit undervoltage (U3)', 'Supply dip; unit input fuse blown', 'Check the supply and the fuses');
INSERT INTO ALARM VALUES('37', 'U3F05', 'Unit overheat (U3)', 'Unit fan fault; heat sink dirty', 'Check the fan; clean the heat sink');
INSERT INTO ALARM VALUES('38', 'U3F06', 'Unit link lost (U3)', 'Optical link to a unit broken', 'Check the fibre link of the unit');
INSERT INTO ALARM VALUES('39', 'U3F07', 'Ground fault (U3)', 'Insulation fault on the output', 'Measure the insulation of the motor and the cables');
INSERT INTO ALARM VALUES('40', 'U3F08', 'Input phase loss (U3)', 'One input phase missing', 'Check the input breaker and the supply');
INSERT INTO ALARM VALUES('41', 'U3F09', 'Module IGBT fault (U3)', 'IGBT overcurrent or driver fault in a module', 'Replace the module');
INSERT INTO ALARM VALUES('42', 'U3F10', 'Module capacitor fault (U3)', 'DC capacitor of a module out of tolerance', 'Replace the module');
INSERT INTO ALARM VALUES('43', 'U3F11', 'Reactor overheat (U3)', 'Output reactor too hot', 'Check the reactor cooling');
INSERT INTO ALARM VALUES('44', 'U3F12', 'Breaker QF fault (U3)', 'The main breaker QF did not switch', 'Check QF and its control circuit');
INSERT INTO ALARM VALUES('45', 'U3F13', 'Contactor KM1 fault (U3)', 'The contactor KM1 did not switch', 'Check KM1 and its control circuit');
INSERT INTO ALARM VALUES('46', 'U3F14', 'Contactor KM2 fault (U3)', 'The contactor KM2 did not switch', 'Check KM2 and its control circuit');
INSERT INTO ALARM VALUES('47', 'U3F15', 'Grid voltage out of range (U3)', 'The grid voltage left its permitted range', 'Check the grid voltage');
INSERT INTO ALARM VALUES('48', 'U3F16', 'Controller fault (U3)', 'The controller reports an internal error', 'Restart the controller; ask for support');
INSERT INTO ALARM VALUES('49', 'U4F01', 'Overcurrent (U4)', 'Load surge or output short circuit', 'Check the motor, the cables and the load');
INSERT INTO ALARM VALUES('50', 'U4F02', 'Motor overload (U4)', 'Load above rating for too long', 'Reduce the load');
INSERT INTO ALARM VALUES('51', 'U4F03', 'Unit overvoltage (U4)', 'Deceleration too fast', 'Increase the deceleration time');
INSERT INTO ALARM VALUES('52', 'U4F04', 'Unit undervoltage (U4)', 'Supply dip; unit input fuse blown', 'Check the supply and the fuses');
INSERT INTO ALARM VALUES('53', 'U4F05', 'Unit overheat (U4)', 'Unit fan fault; heat sink dirty', 'Check the fan; clean the heat sink');
INSERT INTO ALARM VALUES('54', 'U4F06', 'Unit link lost (U4)', 'Optical link to a unit broken', 'Check the fibre link of the unit');
INSERT INTO ALARM VALUES('55', 'U4F07', 'Ground fault (U4)', 'Insulation fault on the output', 'Measure the insulation of the motor and the cables');
INSERT INTO ALARM VALUES('56', 'U4F08', 'Input phase loss (U4)', 'One input phase missing', 'Check the input breaker and the supply');
INSERT INTO ALARM VALUES('57', 'U4F09', 'Module IGBT fault (U4)', 'IGBT overcurrent or driver fault in a module', 'Replace the module');
INSERT INTO ALARM VALUES('58', 'U4F10', 'Module capacitor fault (U4)', 'DC capacitor of a module out of tolerance', 'Replace the module');
INSERT INTO ALARM VALUES('59', 'U4F11', 'Reactor overheat (U4)', 'Output reactor too hot', 'Check the reactor cooling');
INSERT INTO ALARM VALUES('60', 'U4F12', 'Breaker QF fault (U4)', 'The main breaker QF did not switch', 'Check QF and its control circuit');
INSERT INTO ALARM VALUES('61', 'U4F13', 'Contactor KM1 fault (U4)', 'The contactor KM1 did not switch', 'Check KM1 and its control circuit');
INSERT INTO ALARM VALUES('62', 'U4F14', 'Contactor KM2 fault (U4)', 'The contactor KM2 did not switch', 'Check KM2 and its control circuit');
INSERT INTO ALARM VALUES('63', 'U4F15', 'Grid voltage out of range (U4)', 'The grid voltage left its permitted range', 'Check the grid voltage');
INSERT INTO ALARM VALUES('64', 'U4F16', 'Controller fault (U4)', 'The controller reports an internal error', 'Restart the controller; ask for support');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('4097', '1', 'Power unit state', '1', '1', 'NULL', '65535', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Power unit state word');
INSERT INTO COMSIGNAL VALUES('4098', '2', 'Main breaker QF', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', 'State of the main breaker QF');
INSERT INTO COMSIGNAL VALUES('4099', '3', 'Contactor KM1', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', 'State of the contactor KM1');
INSERT INTO COMSIGNAL VALUES('4100', '4', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');
INSERT INTO COMSIGNAL VALUES('4101', '5', 'Contactor KM2', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', 'State of the contactor KM2');
INSERT INTO COMSIGNAL VALUES('4102', '6', 'Pair selection', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Selected switch-over pair');
INSERT INTO COMSIGNAL VALUES('4103', '7', 'First pair lock', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Lock of the first switch-over pair');
INSERT INTO COMSIGNAL VALUES('4104', '8', 'Unit alarm', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '0', '0', NULL, '0', 'Bit 0 of the alarm state');
INSERT INTO COMSIGNAL VALUES('4104', '8', 'Overload alarm', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '1', '0', NULL, '0', 'Bit 1 of the alarm state');
INSERT INTO COMSIGNAL VALUES('4105', '9', 'Fault state', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Fault state');
INSERT INTO COMSIGNAL VALUES('4106', '10', 'Output voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '3300', '1', 'Output voltage');
INSERT INTO COMSIGNAL VALUES('4107', '11', 'Output current', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.01*0.1', '1', 'Output current');
INSERT INTO COMSIGNAL VALUES('4108', '12', 'Input voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Input voltage');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('4097', '16640', 'Power unit state', '1', '1', 'NULL', '65535', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Power unit state word');
INSERT INTO ETHSIGNAL VALUES('4098', '16641', 'Main breaker QF', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', 'State of the main breaker QF');
INSERT INTO ETHSIGNAL VALUES('4099', '16642', 'Contactor KM1', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', 'State of the contactor KM1');
INSERT INTO ETHSIGNAL VALUES('4100', '16643', 'Output frequency', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');
INSERT INTO ETHSIGNAL VALUES('4101', '16644', 'Contactor KM2', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', 'State of the contactor KM2');
INSERT INTO ETHSIGNAL VALUES('4102', '16645', 'Pair selection', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Selected switch-over pair');
INSERT INTO ETHSIGNAL VALUES('4103', '16646', 'First pair lock', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Lock of the first switch-over pair');
INSERT INTO ETHSIGNAL VALUES('4104', '16647', 'Unit alarm', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '0', '0', NULL, '0', 'Bit 0 of the alarm state');
INSERT INTO ETHSIGNAL VALUES('4104', '16648', 'Overload alarm', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '1', '0', NULL, '0', 'Bit 1 of the alarm state');
INSERT INTO ETHSIGNAL VALUES('4105', '16649', 'Fault state', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Fault state');
INSERT INTO ETHSIGNAL VALUES('4106', '16650', 'Output voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '3300', '1', 'Output voltage');
INSERT INTO ETHSIGNAL VALUES('4107', '16651', 'Output current', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.01*0.1', '1', 'Output current');
INSERT INTO ETHSIGNAL VALUES('4108', '16652', 'Input voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Input voltage');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', 'Output frequency', '100', '0', 'Hz', '10000', '0', '0', 'P00.02', '0');
INSERT INTO SDSIGNAL VALUES('2', 'Output current', '10', '2', 'A', '30000', '0', '0', 'P01.01', '10');
INSERT INTO SDSIGNAL VALUES('3', 'Alarm state', '1', '0', 'NULL', '65535', '0', '1', 'P04.02', '0');

COMMIT;
