-- KV300 general-purpose frequency converter, English, function-code versions 1.00 and 1.10
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic functions
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P00', 'Basic functions', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', 'Speed control mode', '1', '1', '0', '0', '0', '2', '-', '0:Sensorless vector control
1:V/F control
2:Closed-loop vector control');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', 'Run command channel', '0', '1', '0', '0', '0', '2', '-', '0:Keypad
1:Terminal
2:Communication');
INSERT INTO FUNCODE_100 VALUES('2', '2', 'P00.02', 'Communication channel', '0', '1', '0', '0', '0', '1', '-', '0:Modbus RTU
1:Ethernet');
INSERT INTO FUNCODE_100 VALUES('3', '3', 'P00.03', 'Max. output frequency', '50.00', '100', '1', '1', 'P00.04', '400.00', 'Hz', 'P00.04~400.00Hz');
INSERT INTO FUNCODE_100 VALUES('4', '4', 'P00.04', 'Upper limit of running frequency', '50.00', '100', '0', '1', 'P00.05', 'P00.03', 'Hz', 'P00.05~P00.03');
INSERT INTO FUNCODE_100 VALUES('5', '5', 'P00.05', 'Lower limit of running frequency', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_100 VALUES('6', '6', 'P00.06', 'Frequency command A', '0', '1', '0', '0', '0', '5', '-', '0:Keypad
1:AI1
2:AI2
3:High-speed pulse
4:Multi-step speed
5:PID');
INSERT INTO FUNCODE_100 VALUES('7', '7', 'P00.07', 'Keypad set frequency', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('8', '8', 'P00.08', 'Acceleration time 1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('9', '9', 'P00.09', 'Deceleration time 1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('10', '10', 'P00.10', 'Running direction', '0', '1', '0', '0', '0', '2', '-', '0:Forward
1:Reverse
2:Reverse running disabled');
INSERT INTO FUNCODE_100 VALUES('11', '11', 'P00.11', 'Carrier frequency', '4.0', '10', '0', '1', '1.0', '15.0', 'kHz', '1.0~15.0kHz');
INSERT INTO FUNCODE_100 VALUES('12', '12', 'P00.12', 'Motor parameter autotuning', '0', '1', '1', '0', '0', '2', '-', '0:No operation
1:Rotating autotuning
2:Static autotuning');
INSERT INTO FUNCODE_100 VALUES('13', '13', 'P00.13', 'AVR function', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
INSERT INTO FUNCODE_100 VALUES('14', '14', 'P00.14', 'Function restore', '0', '1', '1', '0', '0', '2', '-', '0:No operation
1:Restore default values
2:Clear fault records');
-- P01 Start and stop control
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P01', 'Start and stop control', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('256', '256', 'P01.00', 'Start mode', '0', '1', '0', '0', '0', '2', '-', '0:Direct start
1:DC braking before start
2:Speed tracking restart');
INSERT INTO FUNCODE_100 VALUES('257', '257', 'P01.01', 'Starting frequency of direct start', '0.50', '100', '0', '1', '0.00', '50.00', 'Hz', '0.00~50.00Hz');
INSERT INTO FUNCODE_100 VALUES('258', '258', 'P01.02', 'Hold time of starting frequency', '0.0', '10', '0', '1', '0.0', '50.0', 's', '0.0~50.0s');
INSERT INTO FUNCODE_100 VALUES('259', '259', 'P01.03', 'Braking current before start', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0% of rated current');
INSERT INTO FUNCODE_100 VALUES('260', '260', 'P01.04', 'Braking time before start', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_100 VALUES('261', '261', 'P01.05', 'ACC/DEC curve', '0', '1', '1', '0', '0', '1', '-', '0:Straight line
1:S curve');
INSERT INTO FUNCODE_100 VALUES('262', '262', 'P01.06', 'Stop mode', '0', '1', '0', '0', '0', '1', '-', '0:Decelerate to stop
1:Coast to stop');
INSERT INTO FUNCODE_100 VALUES('263', '263', 'P01.07', 'Starting frequency of DC braking', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('264', '264', 'P01.08', 'DC braking current', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0%');
INSERT INTO FUNCODE_100 VALUES('265', '265', 'P01.09', 'DC braking time', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_100 VALUES('266', '266', 'P01.10', 'Dead time of FWD/REV rotation', '0.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('267', '267', 'P01.11', 'Restart after power off', '0', '1', '0', '0', '0', '1', '-', '0:Disabled
1:Enabled');
INSERT INTO FUNCODE_100 VALUES('268', '268', 'P01.12', 'Waiting time of restart', '1.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s (valid when P01.11 is 1)');
-- P02 Motor 1 parameters
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P02', 'Motor 1 parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('512', '512', 'P02.00', 'Motor type', '0', '1', '1', '0', '0', '1', '-', '0:Asynchronous motor
1:Synchronous motor');
INSERT INTO FUNCODE_100 VALUES('513', '513', 'P02.01', 'Rated power of motor', '7.5', '10', '1', '1', '0.1', '3000.0', 'kW', '0.1~3000.0kW');
INSERT INTO FUNCODE_100 VALUES('514', '514', 'P02.02', 'Rated frequency of motor', '50.00', '100', '1', '1', '0.01', 'P00.03', 'Hz', '0.01Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('515', '515', 'P02.03', 'Rated speed of motor', '1460', '1', '1', '1', '1', '36000', 'rpm', '1~36000rpm');
INSERT INTO FUNCODE_100 VALUES('516', '516', 'P02.04', 'Rated voltage of motor', '380', '1', '1', '1', '0', '1200', 'V', '0~1200V');
INSERT INTO FUNCODE_100 VALUES('517', '517', 'P02.05', 'Rated current of motor', '15.0', '10', '1', '1', '0.8', '6000.0', 'A', '0.8~6000.0A');
INSERT INTO FUNCODE_100 VALUES('518', '518', 'P02.06', 'Stator resistance', '0.600', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_100 VALUES('519', '519', 'P02.07', 'Rotor resistance', '0.500', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_100 VALUES('520', '520', 'P02.08', 'Leakage inductance', '5.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_100 VALUES('521', '521', 'P02.09', 'Mutual inductance', '120.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_100 VALUES('522', '522', 'P02.10', 'No-load current', '6.0', '10', '1', '1', '0.1', 'P02.05', 'A', '0.1A~P02.05');
-- P05 Input terminals
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P05', 'Input terminals', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1280', '1280', 'P05.00', 'Function of S1 terminal', '1', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_100 VALUES('1281', '1281', 'P05.01', 'Function of S2 terminal', '4', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_100 VALUES('1282', '1282', 'P05.02', 'Function of S3 terminal', '7', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_100 VALUES('1283', '1283', 'P05.03', 'Function of S4 terminal', '0', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_100 VALUES('1284', '1284', 'P05.04', 'Polarity of input terminals', '0x0000', '1', '0', '2', '0', '15', '-', 'BIT0:S1
BIT1:S2
BIT2:S3
BIT3:S4
0:Positive 1:Negative');
INSERT INTO FUNCODE_100 VALUES('1285', '1285', 'P05.05', 'Input terminal filter time', '0.010', '1000', '0', '1', '0.000', '1.000', 's', '0.000~1.000s');
INSERT INTO FUNCODE_100 VALUES('1286', '1286', 'P05.06', 'AI1 lower limit', '0.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_100 VALUES('1287', '1287', 'P05.07', 'AI1 upper limit', '10.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_100 VALUES('1288', '1288', 'P05.08', 'Setting of AI1 lower limit', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_100 VALUES('1289', '1289', 'P05.09', 'Setting of AI1 upper limit', '100.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
-- P06 Keypad and display
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P06', 'Keypad and display', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1536', '1536', 'P06.00', 'User password', '0', '1', '0', '3', '0', '65535', '-', '0~65535; 0 clears the password');
INSERT INTO FUNCODE_100 VALUES('1537', '1537', 'P06.01', 'Parameter copy', '0', '1', '0', '0', '0', '2', '-', '0:No operation
1:Upload to keypad
2:Download from keypad');
INSERT INTO FUNCODE_100 VALUES('1538', '1538', 'P06.02', 'QUICK/JOG key function', '1', '1', '0', '0', '0', '3', '-', '0:No function
1:Jogging
2:Shift
3:FWD/REV switching');
INSERT INTO FUNCODE_100 VALUES('1539', '1539', 'P06.03', 'Running state display selection', '0x03FF', '1', '0', '2', '0', '65535', '-', 'BIT0:Running frequency
BIT1:Set frequency
BIT2:Bus voltage
BIT3:Output voltage
BIT4:Output current');
INSERT INTO FUNCODE_100 VALUES('1540', '1540', 'P06.04', 'Inverter module temperature', '0.0', '10', '2', '1', '-20.0', '120.0', 'C', '-20.0~120.0C (read only)');
INSERT INTO FUNCODE_100 VALUES('1541', '1541', 'P06.05', 'Software version', '1.00', '100', '2', '1', '1.00', '655.35', '-', '1.00~655.35 (read only)');
-- P07 Fault records
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P07', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1792', '1792', 'P07.00', 'Current fault type', '0', '1', '2', '0', '0', '30', '-', '0:No fault
1:Inverter unit U phase protection (OUt1)
2:Inverter unit V phase protection (OUt2)
3:Inverter unit W phase protection (OUt3)
4:Overcurrent during acceleration (OC1)
5:Overcurrent during deceleration (OC2)
6:Overcurrent at constant speed (OC3)
7:Overvoltage during acceleration (OV1)');
INSERT INTO FUNCODE_100 VALUES('1793', '1793', 'P07.01', 'Previous fault type', '0', '1', '2', '0', '0', '30', '-', '0:No fault
1:Inverter unit U phase protection (OUt1)
2:Inverter unit V phase protection (OUt2)
3:Inverter unit W phase protection (OUt3)
4:Overcurrent during acceleration (OC1)
5:Overcurrent during deceleration (OC2)
6:Overcurrent at constant speed (OC3)
7:Overvoltage during acceleration (OV1)');
INSERT INTO FUNCODE_100 VALUES('1794', '1794', 'P07.02', '2nd previous fault type', '0', '1', '2', '0', '0', '30', '-', '0:No fault
1:Inverter unit U phase protection (OUt1)
2:Inverter unit V phase protection (OUt2)
3:Inverter unit W phase protection (OUt3)
4:Overcurrent during acceleration (OC1)
5:Overcurrent during deceleration (OC2)
6:Overcurrent at constant speed (OC3)
7:Overvoltage during acceleration (OV1)');
INSERT INTO FUNCODE_100 VALUES('1795', '1795', 'P07.03', 'Running frequency at current fault', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', 'read only');
INSERT INTO FUNCODE_100 VALUES('1796', '1796', 'P07.04', 'Output current at current fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', 'read only');
INSERT INTO FUNCODE_100 VALUES('1797', '1797', 'P07.05', 'Bus voltage at current fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'V', 'read only');
INSERT INTO FUNCODE_100 VALUES('1798', '1798', 'P07.06', 'Max. temperature at current fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'C', 'read only');
INSERT INTO FUNCODE_100 VALUES('1799', '1799', 'P07.07', 'Input terminal state at current fault', '0x0000', '1', '2', '2', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_100 VALUES('1800', '1800', 'P07.08', 'Output terminal state at current fault', '0x0000', '1', '2', '2', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_100 VALUES('1801', '1801', 'P07.09', 'Running time at current fault', '0', '1', '2', '1', '0', '65535', 'h', 'read only');
-- P14 Serial communication
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P14', 'Serial communication', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('3584', '3584', 'P14.00', 'Local communication address', '1', '1', '0', '1', '1', '247', '-', '1~247; 0 is the broadcast address');
INSERT INTO FUNCODE_100 VALUES('3585', '3585', 'P14.01', 'Communication baud rate', '4', '1', '0', '0', '0', '6', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS
6:57600BPS');
INSERT INTO FUNCODE_100 VALUES('3586', '3586', 'P14.02', 'Data bit check', '1', '1', '0', '0', '0', '2', '-', '0:No check (N,8,1)
1:Even check (E,8,1)
2:Odd check (O,8,1)');
INSERT INTO FUNCODE_100 VALUES('3587', '3587', 'P14.03', 'Communication response delay', '5', '1', '0', '1', '0', '200', 'ms', '0~200ms');
INSERT INTO FUNCODE_100 VALUES('3588', '3588', 'P14.04', 'Communication overtime fault time', '0.0', '10', '0', '1', '0.0', '60.0', 's', '0.0 (invalid)~60.0s');
INSERT INTO FUNCODE_100 VALUES('3589', '3589', 'P14.05', 'Transmission fault processing', '0', '1', '0', '0', '0', '3', '-', '0:Alarm and coast to stop
1:No alarm and continue
2:No alarm and stop by stop mode');
-- P99 Factory parameters
INSERT INTO FUNCODE_100 VALUES('Function code group', 'P99', 'Factory parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('25344', '25344', 'P99.00', 'Factory password', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('25345', '25345', 'P99.01', 'Inverter rated power', 'By model', '10', '1', '1', '0.4', '3000.0', 'kW', '0.4~3000.0kW; set by the model');
INSERT INTO FUNCODE_100 VALUES('25346', '25346', 'P99.02', 'Current calibration coefficient', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_100 VALUES('25347', '25347', 'P99.03', 'Voltage calibration coefficient', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_100 VALUES('25348', '25348', 'P99.04', 'Dead-zone compensation', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_100 VALUES('Communication parameters: control and reference registers', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('8192', '8192', 'P00.00', 'Communication control command', '0', '1', '0', '0', '0', '7', '-', '0:No command
1:Forward running
2:Reverse running
3:Forward jogging
4:Reverse jogging
5:Stop
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_100 VALUES('8193', '8193', 'P00.01', 'Communication set frequency', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('8194', '8194', 'P00.02', 'PID reference', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_100 VALUES('8195', '8195', 'P00.03', 'Torque set value', '0.0', '-10', '0', '1', '-300.0', '300.0', '%', '-300.0%~300.0% of motor rated current');
INSERT INTO FUNCODE_100 VALUES('12302', '12302', 'P00.04', 'Drive model code', '0x0300', '1', '2', '2', '0', '65535', '-', 'Model code the drive reports (read only)');

CREATE  TABLE  FUNCODE_110(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic functions
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P00', 'Basic functions', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('0', '0', 'P00.00', 'Speed control mode', '1', '1', '0', '0', '0', '2', '-', '0:Sensorless vector control
1:V/F control
2:Closed-loop vector control');
INSERT INTO FUNCODE_110 VALUES('1', '1', 'P00.01', 'Run command channel', '0', '1', '0', '0', '0', '2', '-', '0:Keypad
1:Terminal
2:Communication');
INSERT INTO FUNCODE_110 VALUES('2', '2', 'P00.02', 'Communication channel', '0', '1', '0', '0', '0', '1', '-', '0:Modbus RTU
1:Ethernet');
INSERT INTO FUNCODE_110 VALUES('3', '3', 'P00.03', 'Max. output frequency', '50.00', '100', '1', '1', 'P00.04', '400.00', 'Hz', 'P00.04~400.00Hz');
INSERT INTO FUNCODE_110 VALUES('4', '4', 'P00.04', 'Upper limit of running frequency', '50.00', '100', '0', '1', 'P00.05', 'P00.03', 'Hz', 'P00.05~P00.03');
INSERT INTO FUNCODE_110 VALUES('5', '5', 'P00.05', 'Lower limit of running frequency', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_110 VALUES('6', '6', 'P00.06', 'Frequency command A', '0', '1', '0', '0', '0', '5', '-', '0:Keypad
1:AI1
2:AI2
3:High-speed pulse
4:Multi-step speed
5:PID');
INSERT INTO FUNCODE_110 VALUES('7', '7', 'P00.07', 'Keypad set frequency', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('8', '8', 'P00.08', 'Acceleration time 1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_110 VALUES('9', '9', 'P00.09', 'Deceleration time 1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_110 VALUES('10', '10', 'P00.10', 'Running direction', '0', '1', '0', '0', '0', '2', '-', '0:Forward
1:Reverse
2:Reverse running disabled');
INSERT INTO FUNCODE_110 VALUES('11', '11', 'P00.11', 'Carrier frequency', '4.0', '10', '0', '1', '1.0', '15.0', 'kHz', '1.0~15.0kHz');
INSERT INTO FUNCODE_110 VALUES('12', '12', 'P00.12', 'Motor parameter autotuning', '0', '1', '1', '0', '0', '2', '-', '0:No operation
1:Rotating autotuning
2:Static autotuning');
INSERT INTO FUNCODE_110 VALUES('13', '13', 'P00.13', 'AVR function', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
INSERT INTO FUNCODE_110 VALUES('14', '14', 'P00.14', 'Function restore', '0', '1', '1', '0', '0', '2', '-', '0:No operation
1:Restore default values
2:Clear fault records');
INSERT INTO FUNCODE_110 VALUES('15', '15', 'P00.15', 'ACC/DEC time unit', '1', '1', '1', '0', '0', '2', '-', '0:1s
1:0.1s
2:0.01s');
-- P01 Start and stop control
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P01', 'Start and stop control', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('256', '256', 'P01.00', 'Start mode', '0', '1', '0', '0', '0', '2', '-', '0:Direct start
1:DC braking before start
2:Speed tracking restart');
INSERT INTO FUNCODE_110 VALUES('257', '257', 'P01.01', 'Starting frequency of direct start', '0.50', '100', '0', '1', '0.00', '50.00', 'Hz', '0.00~50.00Hz');
INSERT INTO FUNCODE_110 VALUES('258', '258', 'P01.02', 'Hold time of starting frequency', '0.0', '10', '0', '1', '0.0', '50.0', 's', '0.0~50.0s');
INSERT INTO FUNCODE_110 VALUES('259', '259', 'P01.03', 'Braking current before start', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0% of rated current');
INSERT INTO FUNCODE_110 VALUES('260', '260', 'P01.04', 'Braking time before start', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_110 VALUES('261', '261', 'P01.05', 'ACC/DEC curve', '0', '1', '1', '0', '0', '1', '-', '0:Straight line
1:S curve');
INSERT INTO FUNCODE_110 VALUES('262', '262', 'P01.06', 'Stop mode', '0', '1', '0', '0', '0', '1', '-', '0:Decelerate to stop
1:Coast to stop');
INSERT INTO FUNCODE_110 VALUES('263', '263', 'P01.07', 'Starting frequency of DC braking', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('264', '264', 'P01.08', 'DC braking current', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0%');
INSERT INTO FUNCODE_110 VALUES('265', '265', 'P01.09', 'DC braking time', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_110 VALUES('266', '266', 'P01.10', 'Dead time of FWD/REV rotation', '0.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_110 VALUES('267', '267', 'P01.11', 'Restart after power off', '0', '1', '0', '0', '0', '1', '-', '0:Disabled
1:Enabled');
INSERT INTO FUNCODE_110 VALUES('268', '268', 'P01.12', 'Waiting time of restart', '1.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s (valid when P01.11 is 1)');
INSERT INTO FUNCODE_110 VALUES('269', '269', 'P01.13', 'Delay time of stop speed', '0.50', '100', '0', '1', '0.00', '100.00', 's', '0.00~100.00s');
-- P02 Motor 1 parameters
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P02', 'Motor 1 parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('512', '512', 'P02.00', 'Motor type', '0', '1', '1', '0', '0', '1', '-', '0:Asynchronous motor
1:Synchronous motor');
INSERT INTO FUNCODE_110 VALUES('513', '513', 'P02.01', 'Rated power of motor', '7.5', '10', '1', '1', '0.1', '3000.0', 'kW', '0.1~3000.0kW');
INSERT INTO FUNCODE_110 VALUES('514', '514', 'P02.02', 'Rated frequency of motor', '50.00', '100', '1', '1', '0.01', 'P00.03', 'Hz', '0.01Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('515', '515', 'P02.03', 'Rated speed of motor', '1460', '1', '1', '1', '1', '36000', 'rpm', '1~36000rpm');
INSERT INTO FUNCODE_110 VALUES('516', '516', 'P02.04', 'Rated voltage of motor', '380', '1', '1', '1', '0', '1200', 'V', '0~1200V');
INSERT INTO FUNCODE_110 VALUES('517', '517', 'P02.05', 'Rated current of motor', '15.0', '10', '1', '1', '0.8', '6000.0', 'A', '0.8~6000.0A');
INSERT INTO FUNCODE_110 VALUES('518', '518', 'P02.06', 'Stator resistance', '0.600', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_110 VALUES('519', '519', 'P02.07', 'Rotor resistance', '0.500', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_110 VALUES('520', '520', 'P02.08', 'Leakage inductance', '5.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_110 VALUES('521', '521', 'P02.09', 'Mutual inductance', '120.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_110 VALUES('522', '522', 'P02.10', 'No-load current', '6.0', '10', '1', '1', '0.1', 'P02.05', 'A', '0.1A~P02.05');
-- P05 Input terminals
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P05', 'Input terminals', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('1280', '1280', 'P05.00', 'Function of S1 terminal', '1', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_110 VALUES('1281', '1281', 'P05.01', 'Function of S2 terminal', '4', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_110 VALUES('1282', '1282', 'P05.02', 'Function of S3 terminal', '7', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_110 VALUES('1283', '1283', 'P05.03', 'Function of S4 terminal', '0', '1', '0', '0', '0', '12', '-', '0:No function
1:Forward running
2:Reverse running
3:3-wire control
4:Forward jogging
5:Reverse jogging
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:Pause running
9:External fault input
10:Multi-step speed terminal 1
11:Multi-step speed terminal 2/
 (binary weight 2)
12:ACC/DEC time selection');
INSERT INTO FUNCODE_110 VALUES('1284', '1284', 'P05.04', 'Polarity of input terminals', '0x0000', '1', '0', '2', '0', '15', '-', 'BIT0:S1
BIT1:S2
BIT2:S3
BIT3:S4
0:Positive 1:Negative');
INSERT INTO FUNCODE_110 VALUES('1285', '1285', 'P05.05', 'Input terminal filter time', '0.010', '1000', '0', '1', '0.000', '1.000', 's', '0.000~1.000s');
INSERT INTO FUNCODE_110 VALUES('1286', '1286', 'P05.06', 'AI1 lower limit', '0.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_110 VALUES('1287', '1287', 'P05.07', 'AI1 upper limit', '10.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_110 VALUES('1288', '1288', 'P05.08', 'Setting of AI1 lower limit', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_110 VALUES('1289', '1289', 'P05.09', 'Setting of AI1 upper limit', '100.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
-- P06 Keypad and display
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P06', 'Keypad and display', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('1536', '1536', 'P06.00', 'User password', '0', '1', '0', '3', '0', '65535', '-', '0~65535; 0 clears the password');
INSERT INTO FUNCODE_110 VALUES('1537', '1537', 'P06.01', 'Parameter copy', '0', '1', '0', '0', '0', '2', '-', '0:No operation
1:Upload to keypad
2:Download from keypad');
INSERT INTO FUNCODE_110 VALUES('1538', '1538', 'P06.02', 'QUICK/JOG key function', '1', '1', '0', '0', '0', '3', '-', '0:No function
1:Jogging
2:Shift
3:FWD/REV switching');
INSERT INTO FUNCODE_110 VALUES('1539', '1539', 'P06.03', 'Running state display selection', '0x03FF', '1', '0', '2', '0', '65535', '-', 'BIT0:Running frequency
BIT1:Set frequency
BIT2:Bus voltage
BIT3:Output voltage
BIT4:Output current');
INSERT INTO FUNCODE_110 VALUES('1540', '1540', 'P06.04', 'Inverter module temperature', '0.0', '10', '2', '1', '-20.0', '120.0', 'C', '-20.0~120.0C (read only)');
INSERT INTO FUNCODE_110 VALUES('1541', '1541', 'P06.05', 'Software version', '1.00', '100', '2', '1', '1.00', '655.35', '-', '1.00~655.35 (read only)');
-- P07 Fault records
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P07', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('1792', '1792', 'P07.00', 'Current fault type', '0', '1', '2', '0', '0', '30', '-', '0:No fault
1:Inverter unit U phase protection (OUt1)
2:Inverter unit V phase protection (OUt2)
3:Inverter unit W phase protection (OUt3)
4:Overcurrent during acceleration (OC1)
5:Overcurrent during deceleration (OC2)
6:Overcurrent at constant speed (OC3)
7:Overvoltage during acceleration (OV1)');
INSERT INTO FUNCODE_110 VALUES('1793', '1793', 'P07.01', 'Previous fault type', '0', '1', '2', '0', '0', '30', '-', '0:No fault
1:Inverter unit U phase protection (OUt1)
2:Inverter unit V phase protection (OUt2)
3:Inverter unit W phase protection (OUt3)
4:Overcurrent during acceleration (OC1)
5:Overcurrent during deceleration (OC2)
6:Overcurrent at constant speed (OC3)
7:Overvoltage during acceleration (OV1)');
INSERT INTO FUNCODE_110 VALUES('1794', '1794', 'P07.02', '2nd previous fault type', '0', '1', '2', '0', '0', '30', '-', '0:No fault
1:Inverter unit U phase protection (OUt1)
2:Inverter unit V phase protection (OUt2)
3:Inverter unit W phase protection (OUt3)
4:Overcurrent during acceleration (OC1)
5:Overcurrent during deceleration (OC2)
6:Overcurrent at constant speed (OC3)
7:Overvoltage during acceleration (OV1)');
INSERT INTO FUNCODE_110 VALUES('1795', '1795', 'P07.03', 'Running frequency at current fault', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', 'read only');
INSERT INTO FUNCODE_110 VALUES('1796', '1796', 'P07.04', 'Output current at current fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', 'read only');
INSERT INTO FUNCODE_110 VALUES('1797', '1797', 'P07.05', 'Bus voltage at current fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'V', 'read only');
INSERT INTO FUNCODE_110 VALUES('1798', '1798', 'P07.06', 'Max. temperature at current fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'C', 'read only');
INSERT INTO FUNCODE_110 VALUES('1799', '1799', 'P07.07', 'Input terminal state at current fault', '0x0000', '1', '2', '2', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_110 VALUES('1800', '1800', 'P07.08', 'Output terminal state at current fault', '0x0000', '1', '2', '2', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_110 VALUES('1801', '1801', 'P07.09', 'Running time at current fault', '0', '1', '2', '1', '0', '65535', 'h', 'read only');
-- P14 Serial communication
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P14', 'Serial communication', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('3584', '3584', 'P14.00', 'Local communication address', '1', '1', '0', '1', '1', '247', '-', '1~247; 0 is the broadcast address');
INSERT INTO FUNCODE_110 VALUES('3585', '3585', 'P14.01', 'Communication baud rate', '4', '1', '0', '0', '0', '6', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS
6:57600BPS');
INSERT INTO FUNCODE_110 VALUES('3586', '3586', 'P14.02', 'Data bit check', '1', '1', '0', '0', '0', '2', '-', '0:No check (N,8,1)
1:Even check (E,8,1)
2:Odd check (O,8,1)');
INSERT INTO FUNCODE_110 VALUES('3587', '3587', 'P14.03', 'Communication response delay', '5', '1', '0', '1', '0', '200', 'ms', '0~200ms');
INSERT INTO FUNCODE_110 VALUES('3588', '3588', 'P14.04', 'Communication overtime fault time', '0.0', '10', '0', '1', '0.0', '60.0', 's', '0.0 (invalid)~60.0s');
INSERT INTO FUNCODE_110 VALUES('3589', '3589', 'P14.05', 'Transmission fault processing', '0', '1', '0', '0', '0', '3', '-', '0:Alarm and coast to stop
1:No alarm and continue
2:No alarm and stop by stop mode');
INSERT INTO FUNCODE_110 VALUES('3590', '3590', 'P14.06', 'Communication processing action', '0x0000', '1', '0', '2', '0', '3', '-', 'BIT0:Write without answer
BIT1:Reference in 0.01Hz');
-- P99 Factory parameters
INSERT INTO FUNCODE_110 VALUES('Function code group', 'P99', 'Factory parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('25344', '25344', 'P99.00', 'Factory password', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_110 VALUES('25345', '25345', 'P99.01', 'Inverter rated power', 'By model', '10', '1', '1', '0.4', '3000.0', 'kW', '0.4~3000.0kW; set by the model');
INSERT INTO FUNCODE_110 VALUES('25346', '25346', 'P99.02', 'Current calibration coefficient', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_110 VALUES('25347', '25347', 'P99.03', 'Voltage calibration coefficient', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_110 VALUES('25348', '25348', 'P99.04', 'Dead-zone compensation', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_110 VALUES('Communication parameters: control and reference registers', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('8192', '8192', 'P00.00', 'Communication control command', '0', '1', '0', '0', '0', '7', '-', '0:No command
1:Forward running
2:Reverse running
3:Forward jogging
4:Reverse jogging
5:Stop
6:Coast to stop
7:Fault reset');
INSERT INTO FUNCODE_110 VALUES('8193', '8193', 'P00.01', 'Communication set frequency', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('8194', '8194', 'P00.02', 'PID reference', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_110 VALUES('8195', '8195', 'P00.03', 'Torque set value', '0.0', '-10', '0', '1', '-300.0', '300.0', '%', '-300.0%~300.0% of motor rated current');
INSERT INTO FUNCODE_110 VALUES('12302', '12302', 'P00.04', 'Drive model code', '0x0300', '1', '2', '2', '0', '65535', '-', 'Model code the drive reports (read only)');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '12288', '12288', 'd-00', 'Running state', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('1', '12289', '12289', 'd-01', 'Set frequency', '100', '66', '11', '1');
INSERT INTO STATUS VALUES('2', '12290', '12290', 'd-02', 'Running frequency', '100', '66', '11', '1');
INSERT INTO STATUS VALUES('3', '12291', '12291', 'd-03', 'Output voltage', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('4', '12292', '12292', 'd-04', 'Output current', '10', '66', '11', '1');
INSERT INTO STATUS VALUES('5', '12293', '12293', 'd-05', 'Bus voltage', '10', '66', '11', '1');
INSERT INTO STATUS VALUES('6', '12294', '12294', 'd-06', 'Output torque', '-10', '77', '22', '0');
INSERT INTO STATUS VALUES('7', '12295', '12295', 'd-07', 'Rotating speed', '1', '77', '22', '0');
INSERT INTO STATUS VALUES('8', '12296', '12296', 'd-08', 'Output power', '-10', '77', '22', '1');
INSERT INTO STATUS VALUES('9', '12297', '12297', 'd-09', 'Input terminal state', '1', '55', '33', '0');
INSERT INTO STATUS VALUES('10', '12298', '12298', 'd-10', 'Output terminal state', '1', '55', '33', '0');
INSERT INTO STATUS VALUES('11', '12299', '12299', 'd-11', 'AI1 value', '100', '55', '33', '0');
INSERT INTO STATUS VALUES('12', '12300', '12300', 'd-12', 'Inverter module temperature', '-10', '33', '44', '1');
INSERT INTO STATUS VALUES('13', '12301', '12301', 'd-13', 'Accumulated running time', '1', '33', '44', '0');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'OUt1', 'Inverter unit U phase protection', 'Acceleration too fast; IGBT module damaged; interference', 'Increase the acceleration time; ask for support');
INSERT INTO ALARM VALUES('2', 'OUt2', 'Inverter unit V phase protection', 'Acceleration too fast; IGBT module damaged; interference', 'Increase the acceleration time; ask for support');
INSERT INTO ALARM VALUES('3', 'OUt3', 'Inverter unit W phase protection', 'Acceleration too fast; IGBT module damaged; interference', 'Increase the acceleration time; ask for support');
INSERT INTO ALARM VALUES('4', 'OC1', 'Overcurrent during acceleration', 'Acceleration too fast; grid voltage too low; inverter power too small', 'Increase the acceleration time; check the input power; select a larger inverter');
INSERT INTO ALARM VALUES('5', 'OC2', 'Overcurrent during deceleration', 'Deceleration too fast; load inertia too large', 'Increase the deceleration time; add a braking unit');
INSERT INTO ALARM VALUES('6', 'OC3', 'Overcurrent at constant speed', 'Sudden load change; grid voltage too low', 'Check the load; check the input power');
INSERT INTO ALARM VALUES('7', 'OV1', 'Overvoltage during acceleration', 'Input voltage abnormal; restart of a rotating motor', 'Check the input power; avoid restarting after a power off');
INSERT INTO ALARM VALUES('8', 'OV2', 'Overvoltage during deceleration', 'Deceleration too fast; load inertia too large', 'Increase the deceleration time; add a braking unit');
INSERT INTO ALARM VALUES('9', 'OV3', 'Overvoltage at constant speed', 'Abnormal change of the input voltage', 'Install an input reactor');
INSERT INTO ALARM VALUES('10', 'UV', 'Bus undervoltage', 'Grid voltage too low', 'Check the input power of the grid');
INSERT INTO ALARM VALUES('11', 'OL1', 'Motor overload', 'Grid voltage too low; wrong motor rated current; motor stall or the motor was run at low speed for a long time', 'Check the grid voltage; reset the rated current of the motor; check the load; use a motor with forced cooling');
INSERT INTO ALARM VALUES('12', 'OL2', 'Inverter overload', 'Acceleration too fast; restart of a rotating motor; load too heavy', 'Increase the acceleration time; avoid restarting after stop; select a larger inverter');
INSERT INTO ALARM VALUES('13', 'SPI', 'Phase loss on input side', 'Phase loss or fluctuation of input R, S, T', 'Check the input power; check the wiring');
INSERT INTO ALARM VALUES('14', 'SPO', 'Phase loss on output side', 'U, V, W phase loss output (or serious asymmetry of the three phases of the load)', 'Check the output wiring; check the motor and cable');
INSERT INTO ALARM VALUES('15', 'OH1', 'Rectifier module overheat', 'Air duct blocked or fan damaged; ambient temperature too high', 'Clean the air duct or change the fan; lower the ambient temperature');
INSERT INTO ALARM VALUES('16', 'OH2', 'IGBT module overheat', 'Air duct blocked or fan damaged; ambient temperature too high', 'Clean the air duct or change the fan; lower the ambient temperature');
INSERT INTO ALARM VALUES('17', 'EF', 'External fault', 'SI external fault input terminal action', 'Check the external device input');
INSERT INTO ALARM VALUES('18', 'CE', 'Communication error', 'Wrong baud rate; communication wiring fault; wrong communication address', 'Set a proper baud rate; check the wiring; set a proper address');
INSERT INTO ALARM VALUES('19', 'ItE', 'Current detection fault', 'Poor contact of the connector of the control board; Hall device damaged', 'Check the connector and re-plug; change the Hall device');
INSERT INTO ALARM VALUES('20', 'tE', 'Motor autotuning fault', 'Motor capacity does not match the inverter; wrong motor parameters', 'Change the inverter model; set the rated parameters from the name plate');
INSERT INTO ALARM VALUES('21', 'EEP', 'EEPROM operation fault', 'Error in reading or writing the control parameters; EEPROM damaged', 'Press STOP/RST to reset; ask for support');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('12289', '1', 'Set frequency', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Frequency reference');
INSERT INTO COMSIGNAL VALUES('12290', '2', 'Running frequency', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency of the inverter');
INSERT INTO COMSIGNAL VALUES('12291', '3', 'Output voltage', '1', '1', 'V', '1200', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output voltage');
INSERT INTO COMSIGNAL VALUES('12292', '4', 'Output current', '10', '1', 'A', '60000', '0', '0', 'P00.00', '0', '2', 'P02.05*0.1', '1', 'Output current; in per unit of the motor rated current when converted');
INSERT INTO COMSIGNAL VALUES('12293', '5', 'Bus voltage', '10', '1', 'V', '10000', '0', '0', 'P00.00', '0', '1', '537.4', '1', 'DC bus voltage; rated value for the per-unit view');
INSERT INTO COMSIGNAL VALUES('12294', '6', 'Output torque', '-10', '1', '%', '3000', '-3000', '0', 'P00.00', '0', '0', NULL, '0', 'Output torque in % of the rated torque');
INSERT INTO COMSIGNAL VALUES('12295', '7', 'Rotating speed', '1', '1', 'rpm', '36000', '0', '0', 'P00.00', '0', '2', 'P02.03 P02.02*0.01', '0', 'Motor speed');
INSERT INTO COMSIGNAL VALUES('12296', '8', 'Output power', '-10', '1', 'kW', '30000', '-30000', '0', 'P00.00', '0', '0', NULL, '0', 'Output power');
INSERT INTO COMSIGNAL VALUES('12297', '9', 'S1 terminal', '1', '1', 'NULL', '1', '0', '1', 'P05.00', '0', '0', NULL, '0', 'Input terminal S1 (bit 0 of d-09)');
INSERT INTO COMSIGNAL VALUES('12297', '9', 'S2 terminal', '1', '1', 'NULL', '1', '0', '1', 'P05.01', '1', '0', NULL, '0', 'Input terminal S2 (bit 1 of d-09)');
INSERT INTO COMSIGNAL VALUES('12297', '9', 'S3 terminal', '1', '1', 'NULL', '1', '0', '1', 'P05.02', '2', '0', NULL, '0', 'Input terminal S3 (bit 2 of d-09)');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('12289', '12832', 'Set frequency', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Frequency reference');
INSERT INTO ETHSIGNAL VALUES('12290', '12833', 'Running frequency', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency of the inverter');
INSERT INTO ETHSIGNAL VALUES('12291', '12834', 'Output voltage', '1', '1', 'V', '1200', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output voltage');
INSERT INTO ETHSIGNAL VALUES('12292', '12835', 'Output current', '10', '1', 'A', '60000', '0', '0', 'P00.00', '0', '2', 'P02.05*0.1', '1', 'Output current; in per unit of the motor rated current when converted');
INSERT INTO ETHSIGNAL VALUES('12293', '12836', 'Bus voltage', '10', '1', 'V', '10000', '0', '0', 'P00.00', '0', '1', '537.4', '1', 'DC bus voltage; rated value for the per-unit view');
INSERT INTO ETHSIGNAL VALUES('12294', '12837', 'Output torque', '-10', '1', '%', '3000', '-3000', '0', 'P00.00', '0', '0', NULL, '0', 'Output torque in % of the rated torque');
INSERT INTO ETHSIGNAL VALUES('12295', '12838', 'Rotating speed', '1', '1', 'rpm', '36000', '0', '0', 'P00.00', '0', '2', 'P02.03 P02.02*0.01', '0', 'Motor speed');
INSERT INTO ETHSIGNAL VALUES('12296', '12839', 'Output power', '-10', '1', 'kW', '30000', '-30000', '0', 'P00.00', '0', '0', NULL, '0', 'Output power');
INSERT INTO ETHSIGNAL VALUES('12297', '12840', 'S1 terminal', '1', '1', 'NULL', '1', '0', '1', 'P05.00', '0', '0', NULL, '0', 'Input terminal S1 (bit 0 of d-09)');
INSERT INTO ETHSIGNAL VALUES('12297', '12841', 'S2 terminal', '1', '1', 'NULL', '1', '0', '1', 'P05.01', '1', '0', NULL, '0', 'Input terminal S2 (bit 1 of d-09)');
INSERT INTO ETHSIGNAL VALUES('12297', '12842', 'S3 terminal', '1', '1', 'NULL', '1', '0', '1', 'P05.02', '2', '0', NULL, '0', 'Input terminal S3 (bit 2 of d-09)');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', 'Running frequency', '100', '0', 'Hz', '40000', '0', '0', 'P00.03', '0');
INSERT INTO SDSIGNAL VALUES('2', 'Output current', '10', '2', 'A', '60000', '0', '0', 'P02.05', '10');
INSERT INTO SDSIGNAL VALUES('3', 'Bus voltage', '10', '1', 'V', '10000', '0', '0', 'P00.00', '10');
INSERT INTO SDSIGNAL VALUES('4', 'Output torque', '-10', '0', '%', '3000', '-3000', '0', 'P00.00', '0');
INSERT INTO SDSIGNAL VALUES('5', 'Input terminal state', '1', '0', 'NULL', '65535', '0', '1', 'P05.04', '0');

COMMIT;
