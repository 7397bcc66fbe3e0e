-- VQ7400 cascaded medium-voltage drive, English, function-code versions 2.00 and 2.10
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_200(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 System settings
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P00', 'System settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('24576', '24576', 'P00.00', 'Control mode', '1', '1', '1', '0', '0', '2', '-', '0:V/F control
1:Sensorless vector control
2:Synchronous motor control');
INSERT INTO FUNCODE_200 VALUES('24577', '24577', 'P00.01', 'Run command channel', '0', '1', '0', '0', '0', '3', '-', '0:Local keypad
1:Remote terminal
2:Serial communication
3:Ethernet');
INSERT INTO FUNCODE_200 VALUES('24578', '24578', 'P00.02', 'Frequency source', '0', '1', '0', '0', '0', '3', '-', '0:Digital setting
1:Analogue input 4~20mA
2:Communication
3:Multi-step speed');
INSERT INTO FUNCODE_200 VALUES('24579', '24579', 'P00.03', 'Max. output frequency', '50.00', '100', '1', '1', 'P00.04', '120.00', 'Hz', 'P00.04~120.00Hz');
INSERT INTO FUNCODE_200 VALUES('24580', '24580', 'P00.04', 'Upper limit frequency', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_200 VALUES('24581', '24581', 'P00.05', 'Digital set frequency', '50.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_200 VALUES('24582', '24582', 'P00.06', 'Acceleration time', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_200 VALUES('24583', '24583', 'P00.07', 'Deceleration time', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_200 VALUES('24584', '24584', 'P00.08', 'Power cells per phase', '6', '1', '1', '1', '1', '12', '-', '1~12, by the rated voltage of the drive');
INSERT INTO FUNCODE_200 VALUES('24585', '24585', 'P00.09', 'Cell bypass function', '1', '1', '0', '0', '0', '2', '-', '0:Disabled
1:Automatic bypass
2:Manual bypass');
INSERT INTO FUNCODE_200 VALUES('24586', '24586', 'P00.10', 'Neutral point shift', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
INSERT INTO FUNCODE_200 VALUES('24587', '24587', 'P00.11', 'High-voltage ready delay', '5.0', '10', '0', '1', '0.0', '60.0', 's', '0.0~60.0s');
-- P01 Motor parameters
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P01', 'Motor parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('24832', '24832', 'P01.00', 'Motor rated power', '1000', '1', '1', '1', '100', '20000', 'kW', '100~20000kW');
INSERT INTO FUNCODE_200 VALUES('24833', '24833', 'P01.01', 'Motor rated voltage', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');
INSERT INTO FUNCODE_200 VALUES('24834', '24834', 'P01.02', 'Motor rated current', '115.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_200 VALUES('24835', '24835', 'P01.03', 'Motor rated frequency', '50.00', '100', '1', '1', '10.00', 'P00.03', 'Hz', '10.00Hz~P00.03');
INSERT INTO FUNCODE_200 VALUES('24836', '24836', 'P01.04', 'Motor rated speed', '1485', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
INSERT INTO FUNCODE_200 VALUES('24837', '24837', 'P01.05', 'Motor pole pairs', '2', '1', '1', '1', '1', '16', '-', '1~16');
INSERT INTO FUNCODE_200 VALUES('24838', '24838', 'P01.06', 'Motor no-load current', '30.0', '10', '1', '1', '1.0', 'P01.02', 'A', '1.0A~P01.02');
-- P02 Power cell parameters
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P02', 'Power cell parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('25088', '25088', 'P02.00', 'Cell rated voltage', '577', '1', '1', '1', '480', '1380', 'V', '480~1380V');
INSERT INTO FUNCODE_200 VALUES('25089', '25089', 'P02.01', 'Cell rated current', '150', '1', '1', '1', '40', '1500', 'A', '40~1500A');
INSERT INTO FUNCODE_200 VALUES('25090', '25090', 'P02.02', 'Cell DC bus overvoltage level', '1000', '1', '1', '1', '800', '1200', 'V', '800~1200V');
INSERT INTO FUNCODE_200 VALUES('25091', '25091', 'P02.03', 'Cell DC bus undervoltage level', '550', '1', '1', '1', '400', '700', 'V', '400~700V');
INSERT INTO FUNCODE_200 VALUES('25092', '25092', 'P02.04', 'Cell temperature alarm level', '75', '1', '0', '1', '50', '90', 'C', '50~90C');
INSERT INTO FUNCODE_200 VALUES('25093', '25093', 'P02.05', 'Cell communication mode', '0', '1', '1', '0', '0', '1', '-', '0:Optical fibre
1:Optical fibre with redundancy');
-- P03 Protection
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P03', 'Protection', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('25344', '25344', 'P03.00', 'Overcurrent protection level', '150.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0% of rated current');
INSERT INTO FUNCODE_200 VALUES('25345', '25345', 'P03.01', 'Overload protection time', '60', '1', '0', '1', '1', '600', 's', '1~600s');
INSERT INTO FUNCODE_200 VALUES('25346', '25346', 'P03.02', 'Input undervoltage level', '80.0', '10', '0', '1', '50.0', '95.0', '%', '50.0~95.0%');
INSERT INTO FUNCODE_200 VALUES('25347', '25347', 'P03.03', 'Input overvoltage level', '115.0', '10', '0', '1', '105.0', '130.0', '%', '105.0~130.0%');
INSERT INTO FUNCODE_200 VALUES('25348', '25348', 'P03.04', 'Output ground fault protection', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
INSERT INTO FUNCODE_200 VALUES('25349', '25349', 'P03.05', 'Transformer overheat action', '0', '1', '0', '0', '0', '1', '-', '0:Alarm only
1:Trip');
-- P05 Communication
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P05', 'Communication', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('25856', '25856', 'P05.00', 'Serial station address', '1', '1', '0', '1', '1', '247', '-', '1~247');
INSERT INTO FUNCODE_200 VALUES('25857', '25857', 'P05.01', 'Serial baud rate', '3', '1', '0', '0', '0', '5', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS');
INSERT INTO FUNCODE_200 VALUES('25858', '25858', 'P05.02', 'Serial data format', '0', '1', '0', '0', '0', '2', '-', '0:N,8,1
1:E,8,1
2:O,8,1');
INSERT INTO FUNCODE_200 VALUES('25859', '25859', 'P05.03', 'Ethernet IP address high word', '0xC0A8', '1', '0', '2', '0', '65535', '-', 'Upper 16 bits of the IP address');
INSERT INTO FUNCODE_200 VALUES('25860', '25860', 'P05.04', 'Ethernet IP address low word', '0x0164', '1', '0', '2', '0', '65535', '-', 'Lower 16 bits of the IP address');
INSERT INTO FUNCODE_200 VALUES('25861', '25861', 'P05.05', 'User password', '0', '1', '0', '3', '0', '65535', '-', '0~65535; 0 clears the password');
-- P08 Fault records
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P08', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('26624', '26624', 'P08.00', 'Last fault code', '0', '1', '2', '1', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_200 VALUES('26625', '26625', 'P08.01', 'Output frequency at last fault', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', 'read only');
INSERT INTO FUNCODE_200 VALUES('26626', '26626', 'P08.02', 'Output current at last fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', 'read only');
INSERT INTO FUNCODE_200 VALUES('26627', '26627', 'P08.03', 'Output voltage at last fault', '0', '1', '2', '1', '0', '65535', 'V', 'read only');
INSERT INTO FUNCODE_200 VALUES('26628', '26628', 'P08.04', 'Power cell at last fault', '0', '1', '2', '1', '0', '65535', '-', 'Phase * 100 + cell number (read only)');
INSERT INTO FUNCODE_200 VALUES('26629', '26629', 'P08.05', 'Running time at last fault', '0', '1', '2', '1', '0', '65535', 'h', 'read only');
-- P99 Factory parameters
INSERT INTO FUNCODE_200 VALUES('Function code group', 'P99', 'Factory parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('49920', '49920', 'P99.00', 'Factory password', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_200 VALUES('49921', '49921', 'P99.01', 'Rated voltage of the drive', 'By model', '1', '1', '1', '3000', '11000', 'V', '3000~11000V; set by the model');
INSERT INTO FUNCODE_200 VALUES('49922', '49922', 'P99.02', 'Output current calibration', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
INSERT INTO FUNCODE_200 VALUES('49923', '49923', 'P99.03', 'Input voltage calibration', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_200 VALUES('Communication parameters: command registers', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('8192', '8192', 'P00.00', 'Control command', '0', '1', '0', '0', '0', '7', '-', '0:No command
1:Run
5:Stop
6:Emergency stop
7:Fault reset');
INSERT INTO FUNCODE_200 VALUES('8193', '8193', 'P00.01', 'Communication set frequency', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_200 VALUES('709', '709', 'P00.02', 'Drive model code', '7400', '1', '2', '1', '0', '65535', '-', 'Model code the drive reports (read only)');
INSERT INTO FUNCODE_200 VALUES('4320', '4320', 'P00.03', 'Fault word 1, low word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 0 to 15 of fault word 1 (read only)');
INSERT INTO FUNCODE_200 VALUES('4321', '4321', 'P00.04', 'Fault word 1, high word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 16 to 31 of fault word 1 (read only)');
INSERT INTO FUNCODE_200 VALUES('4322', '4322', 'P00.05', 'Fault word 2, low word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 0 to 15 of fault word 2 (read only)');
INSERT INTO FUNCODE_200 VALUES('4323', '4323', 'P00.06', 'Fault word 2, high word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 16 to 31 of fault word 2 (read only)');
INSERT INTO FUNCODE_200 VALUES('4324', '4324', 'P00.07', 'Fault word 3, low word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 0 to 15 of fault word 3 (read only)');
INSERT INTO FUNCODE_200 VALUES('4325', '4325', 'P00.08', 'Fault word 3, high word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 16 to 31 of fault word 3 (read only)');
INSERT INTO FUNCODE_200 VALUES('4330', '4330', 'P00.09', 'Alarm-handling word 1', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 1; word 1 is not 0 while an alarm is reported (read only)');
INSERT INTO FUNCODE_200 VALUES('4331', '4331', 'P00.10', 'Alarm-handling word 2', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 2; word 1 is not 0 while an alarm is reported (read only)');
INSERT INTO FUNCODE_200 VALUES('4332', '4332', 'P00.11', 'Alarm-handling word 3', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 3; word 1 is not 0 while an alarm is reported (read only)');
INSERT INTO FUNCODE_200 VALUES('4333', '4333', 'P00.12', 'Alarm-handling word 4', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 4; word 1 is not 0 while an alarm is reported (read only)');

CREATE  TABLE  FUNCODE_210(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 System settings
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P00', 'System settings', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('24576', '24576', 'P00.00', 'Control mode', '1', '1', '1', '0', '0', '2', '-', '0:V/F control
1:Sensorless vector control
2:Synchronous motor control');
INSERT INTO FUNCODE_210 VALUES('24577', '24577', 'P00.01', 'Run command channel', '0', '1', '0', '0', '0', '3', '-', '0:Local keypad
1:Remote terminal
2:Serial communication
3:Ethernet');
INSERT INTO FUNCODE_210 VALUES('24578', '24578', 'P00.02', 'Frequency source', '0', '1', '0', '0', '0', '3', '-', '0:Digital setting
1:Analogue input 4~20mA
2:Communication
3:Multi-step speed');
INSERT INTO FUNCODE_210 VALUES('24579', '24579', 'P00.03', 'Max. output frequency', '50.00', '100', '1', '1', 'P00.04', '120.00', 'Hz', 'P00.04~120.00Hz');
INSERT INTO FUNCODE_210 VALUES('24580', '24580', 'P00.04', 'Upper limit frequency', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_210 VALUES('24581', '24581', 'P00.05', 'Digital set frequency', '50.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_210 VALUES('24582', '24582', 'P00.06', 'Acceleration time', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_210 VALUES('24583', '24583', 'P00.07', 'Deceleration time', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_210 VALUES('24584', '24584', 'P00.08', 'Power cells per phase', '6', '1', '1', '1', '1', '12', '-', '1~12, by the rated voltage of the drive');
INSERT INTO FUNCODE_210 VALUES('24585', '24585', 'P00.09', 'Cell bypass function', '1', '1', '0', '0', '0', '2', '-', '0:Disabled
1:Automatic bypass
2:Manual bypass');
INSERT INTO FUNCODE_210 VALUES('24586', '24586', 'P00.10', 'Neutral point shift', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
INSERT INTO FUNCODE_210 VALUES('24587', '24587', 'P00.11', 'High-voltage ready delay', '5.0', '10', '0', '1', '0.0', '60.0', 's', '0.0~60.0s');
INSERT INTO FUNCODE_210 VALUES('24588', '24588', 'P00.12', 'Flying start', '0', '1', '0', '0', '0', '1', '-', '0:Disabled
1:Enabled');
-- P01 Motor parameters
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P01', 'Motor parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('24832', '24832', 'P01.00', 'Motor rated power', '1000', '1', '1', '1', '100', '20000', 'kW', '100~20000kW');
INSERT INTO FUNCODE_210 VALUES('24833', '24833', 'P01.01', 'Motor rated voltage', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');
INSERT INTO FUNCODE_210 VALUES('24834', '24834', 'P01.02', 'Motor rated current', '115.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_210 VALUES('24835', '24835', 'P01.03', 'Motor rated frequency', '50.00', '100', '1', '1', '10.00', 'P00.03', 'Hz', '10.00Hz~P00.03');
INSERT INTO FUNCODE_210 VALUES('24836', '24836', 'P01.04', 'Motor rated speed', '1485', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
INSERT INTO FUNCODE_210 VALUES('24837', '24837', 'P01.05', 'Motor pole pairs', '2', '1', '1', '1', '1', '16', '-', '1~16');
INSERT INTO FUNCODE_210 VALUES('24838', '24838', 'P01.06', 'Motor no-load current', '30.0', '10', '1', '1', '1.0', 'P01.02', 'A', '1.0A~P01.02');
-- P02 Power cell parameters
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P02', 'Power cell parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('25088', '25088', 'P02.00', 'Cell rated voltage', '577', '1', '1', '1', '480', '1380', 'V', '480~1380V');
INSERT INTO FUNCODE_210 VALUES('25089', '25089', 'P02.01', 'Cell rated current', '150', '1', '1', '1', '40', '1500', 'A', '40~1500A');
INSERT INTO FUNCODE_210 VALUES('25090', '25090', 'P02.02', 'Cell DC bus overvoltage level', '1000', '1', '1', '1', '800', '1200', 'V', '800~1200V');
INSERT INTO FUNCODE_210 VALUES('25091', '25091', 'P02.03', 'Cell DC bus undervoltage level', '550', '1', '1', '1', '400', '700', 'V', '400~700V');
INSERT INTO FUNCODE_210 VALUES('25092', '25092', 'P02.04', 'Cell temperature alarm level', '75', '1', '0', '1', '50', '90', 'C', '50~90C');
INSERT INTO FUNCODE_210 VALUES('25093', '25093', 'P02.05', 'Cell communication mode', '0', '1', '1', '0', '0', '1', '-', '0:Optical fibre
1:Optical fibre with redundancy');
-- P03 Protection
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P03', 'Protection', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('25344', '25344', 'P03.00', 'Overcurrent protection level', '150.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0% of rated current');
INSERT INTO FUNCODE_210 VALUES('25345', '25345', 'P03.01', 'Overload protection time', '60', '1', '0', '1', '1', '600', 's', '1~600s');
INSERT INTO FUNCODE_210 VALUES('25346', '25346', 'P03.02', 'Input undervoltage level', '80.0', '10', '0', '1', '50.0', '95.0', '%', '50.0~95.0%');
INSERT INTO FUNCODE_210 VALUES('25347', '25347', 'P03.03', 'Input overvoltage level', '115.0', '10', '0', '1', '105.0', '130.0', '%', '105.0~130.0%');
INSERT INTO FUNCODE_210 VALUES('25348', '25348', 'P03.04', 'Output ground fault protection', '1', '1', '0', '0', '0', '1', '-', '0:Invalid
1:Valid');
INSERT INTO FUNCODE_210 VALUES('25349', '25349', 'P03.05', 'Transformer overheat action', '0', '1', '0', '0', '0', '1', '-', '0:Alarm only
1:Trip');
-- P05 Communication
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P05', 'Communication', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('25856', '25856', 'P05.00', 'Serial station address', '1', '1', '0', '1', '1', '247', '-', '1~247');
INSERT INTO FUNCODE_210 VALUES('25857', '25857', 'P05.01', 'Serial baud rate', '3', '1', '0', '0', '0', '5', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS');
INSERT INTO FUNCODE_210 VALUES('25858', '25858', 'P05.02', 'Serial data format', '0', '1', '0', '0', '0', '2', '-', '0:N,8,1
1:E,8,1
2:O,8,1');
INSERT INTO FUNCODE_210 VALUES('25859', '25859', 'P05.03', 'Ethernet IP address high word', '0xC0A8', '1', '0', '2', '0', '65535', '-', 'Upper 16 bits of the IP address');
INSERT INTO FUNCODE_210 VALUES('25860', '25860', 'P05.04', 'Ethernet IP address low word', '0x0164', '1', '0', '2', '0', '65535', '-', 'Lower 16 bits of the IP address');
INSERT INTO FUNCODE_210 VALUES('25861', '25861', 'P05.05', 'User password', '0', '1', '0', '3', '0', '65535', '-', '0~65535; 0 clears the password');
-- P08 Fault records
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P08', 'Fault records', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('26624', '26624', 'P08.00', 'Last fault code', '0', '1', '2', '1', '0', '65535', '-', 'read only');
INSERT INTO FUNCODE_210 VALUES('26625', '26625', 'P08.01', 'Output frequency at last fault', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', 'read only');
INSERT INTO FUNCODE_210 VALUES('26626', '26626', 'P08.02', 'Output current at last fault', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', 'read only');
INSERT INTO FUNCODE_210 VALUES('26627', '26627', 'P08.03', 'Output voltage at last fault', '0', '1', '2', '1', '0', '65535', 'V', 'read only');
INSERT INTO FUNCODE_210 VALUES('26628', '26628', 'P08.04', 'Power cell at last fault', '0', '1', '2', '1', '0', '65535', '-', 'Phase * 100 + cell number (read only)');
INSERT INTO FUNCODE_210 VALUES('26629', '26629', 'P08.05', 'Running time at last fault', '0', '1', '2', '1', '0', '65535', 'h', 'read only');
-- P99 Factory parameters
INSERT INTO FUNCODE_210 VALUES('Function code group', 'P99', 'Factory parameters', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('49920', '49920', 'P99.00', 'Factory password', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_210 VALUES('49921', '49921', 'P99.01', 'Rated voltage of the drive', 'By model', '1', '1', '1', '3000', '11000', 'V', '3000~11000V; set by the model');
INSERT INTO FUNCODE_210 VALUES('49922', '49922', 'P99.02', 'Output current calibration', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
INSERT INTO FUNCODE_210 VALUES('49923', '49923', 'P99.03', 'Input voltage calibration', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_210 VALUES('Communication parameters: command registers', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('8192', '8192', 'P00.00', 'Control command', '0', '1', '0', '0', '0', '7', '-', '0:No command
1:Run
5:Stop
6:Emergency stop
7:Fault reset');
INSERT INTO FUNCODE_210 VALUES('8193', '8193', 'P00.01', 'Communication set frequency', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_210 VALUES('709', '709', 'P00.02', 'Drive model code', '7400', '1', '2', '1', '0', '65535', '-', 'Model code the drive reports (read only)');
INSERT INTO FUNCODE_210 VALUES('4320', '4320', 'P00.03', 'Fault word 1, low word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 0 to 15 of fault word 1 (read only)');
INSERT INTO FUNCODE_210 VALUES('4321', '4321', 'P00.04', 'Fault word 1, high word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 16 to 31 of fault word 1 (read only)');
INSERT INTO FUNCODE_210 VALUES('4322', '4322', 'P00.05', 'Fault word 2, low word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 0 to 15 of fault word 2 (read only)');
INSERT INTO FUNCODE_210 VALUES('4323', '4323', 'P00.06', 'Fault word 2, high word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 16 to 31 of fault word 2 (read only)');
INSERT INTO FUNCODE_210 VALUES('4324', '4324', 'P00.07', 'Fault word 3, low word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 0 to 15 of fault word 3 (read only)');
INSERT INTO FUNCODE_210 VALUES('4325', '4325', 'P00.08', 'Fault word 3, high word', '0x0000', '1', '2', '2', '0', '65535', '-', 'Fault bits 16 to 31 of fault word 3 (read only)');
INSERT INTO FUNCODE_210 VALUES('4330', '4330', 'P00.09', 'Alarm-handling word 1', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 1; word 1 is not 0 while an alarm is reported (read only)');
INSERT INTO FUNCODE_210 VALUES('4331', '4331', 'P00.10', 'Alarm-handling word 2', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 2; word 1 is not 0 while an alarm is reported (read only)');
INSERT INTO FUNCODE_210 VALUES('4332', '4332', 'P00.11', 'Alarm-handling word 3', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 3; word 1 is not 0 while an alarm is reported (read only)');
INSERT INTO FUNCODE_210 VALUES('4333', '4333', 'P00.12', 'Alarm-handling word 4', '0x0000', '1', '2', '2', '0', '65535', '-', 'Alarm-handling block, word 4; word 1 is not 0 while an alarm is reported (read only)');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '4000', '4000', 'M-00', 'Running state', '1', '55', '11', '1');
INSERT INTO STATUS VALUES('1', '4001', '4001', 'M-01', 'Output frequency', '100', '55', '11', '1');
INSERT INTO STATUS VALUES('2', '4002', '4002', 'M-02', 'Set frequency', '100', '55', '11', '1');
INSERT INTO STATUS VALUES('3', '4003', '4003', 'M-03', 'Output voltage', '1', '55', '11', '1');
INSERT INTO STATUS VALUES('4', '4004', '4004', 'M-04', 'Output current', '10', '55', '11', '1');
INSERT INTO STATUS VALUES('5', '4005', '4005', 'M-05', 'Input voltage', '1', '33', '22', '1');
INSERT INTO STATUS VALUES('6', '4006', '4006', 'M-06', 'Input current', '10', '33', '22', '1');
INSERT INTO STATUS VALUES('7', '4007', '4007', 'M-07', 'Power factor', '-100', '33', '22', '0');
INSERT INTO STATUS VALUES('8', '4008', '4008', 'M-08', 'Output power', '1', '33', '22', '1');
INSERT INTO STATUS VALUES('9', '4009', '4009', 'M-09', 'Transformer temperature', '-10', '22', '33', '1');
INSERT INTO STATUS VALUES('10', '4010', '4010', 'M-10', 'Cabinet temperature', '-10', '22', '33', '0');
INSERT INTO STATUS VALUES('11', '4011', '4011', 'M-11', 'Bypassed cells', '1', '22', '33', '0');
INSERT INTO STATUS VALUES('12', '4012', '4012', 'M-12', 'Alarm handling state', '1', '22', '33', '0');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'E001', 'Output overcurrent', 'Acceleration too fast; load surge; output short circuit', 'Increase the acceleration time; check the load and the output cables');
INSERT INTO ALARM VALUES('2', 'E002', 'Motor overload', 'Load too heavy for too long; wrong motor rated current', 'Reduce the load; check P01.02');
INSERT INTO ALARM VALUES('3', 'E003', 'Input undervoltage', 'High-voltage supply dropped or lost', 'Check the high-voltage supply and the incoming breaker');
INSERT INTO ALARM VALUES('4', 'E004', 'Input overvoltage', 'High-voltage supply too high', 'Check the supply voltage and the transformer taps');
INSERT INTO ALARM VALUES('5', 'E005', 'Output ground fault', 'Insulation of the motor or cable damaged', 'Measure the insulation of the motor and the cables');
INSERT INTO ALARM VALUES('6', 'E006', 'Transformer overheat', 'Cooling fans stopped; ambient temperature too high', 'Check the fans and the air filters');
INSERT INTO ALARM VALUES('7', 'E007', 'Cell DC overvoltage', 'Deceleration too fast; regenerating load', 'Increase the deceleration time');
INSERT INTO ALARM VALUES('8', 'E008', 'Cell DC undervoltage', 'Phase loss at the cell input; fuse blown', 'Check the cell input fuses and the transformer secondary');
INSERT INTO ALARM VALUES('9', 'E009', 'Cell overheat', 'Cell heat sink dirty; fan fault', 'Clean the cell heat sink; check the fans');
INSERT INTO ALARM VALUES('10', 'E010', 'Cell optical fibre fault', 'Fibre broken or loose', 'Check and re-plug the fibre; replace it when damaged');
INSERT INTO ALARM VALUES('11', 'E011', 'Cell IGBT fault', 'IGBT overcurrent or drive fault in a cell or a gate driver board fault', 'Bypass the cell; replace the cell; check the gate driver board of the cell');
INSERT INTO ALARM VALUES('12', 'E012', 'Cell bypass failed', 'Bypass contactor did not close', 'Check the bypass contactor and its supply');
INSERT INTO ALARM VALUES('13', 'E013', 'Control power loss', 'Control power supply lost', 'Check the UPS and the control supply');
INSERT INTO ALARM VALUES('14', 'E014', 'Cabinet door open', 'A cabinet door was opened while high voltage was on', 'Close the doors; check the door switches');
INSERT INTO ALARM VALUES('15', 'E015', 'Communication fault', 'No data from the upper controller within the time-out', 'Check the communication cable and settings');
INSERT INTO ALARM VALUES('16', 'E016', 'Output phase loss', 'One output phase open', 'Check the output cables and the motor terminals');
INSERT INTO ALARM VALUES('17', 'E017', 'Motor overspeed', 'Speed above the overspeed limit', 'Check the load and the speed limit');
INSERT INTO ALARM VALUES('18', 'E018', 'Motor stall', 'Motor does not turn with the output frequency', 'Check the load and the motor');
INSERT INTO ALARM VALUES('19', 'E019', 'Output overvoltage', 'Output voltage above its limit', 'Check the V/f settings');
INSERT INTO ALARM VALUES('20', 'E020', 'Input phase loss', 'One input phase missing', 'Check the incoming supply and the breaker');
INSERT INTO ALARM VALUES('21', 'E021', 'Input voltage unbalance', 'The input phases differ too much', 'Check the supply and the transformer');
INSERT INTO ALARM VALUES('22', 'E022', 'Transformer overcurrent', 'Transformer primary current too high', 'Check the load and the transformer');
INSERT INTO ALARM VALUES('23', 'E023', 'Fan power fault', 'Supply of the cooling fans lost', 'Check the fan supply and its breaker');
INSERT INTO ALARM VALUES('24', 'E024', 'Current sensor fault', 'A current sensor gives no valid signal', 'Check the sensor and its wiring');
INSERT INTO ALARM VALUES('25', 'E025', 'Voltage sensor fault', 'A voltage sensor gives no valid signal', 'Check the sensor and its wiring');
INSERT INTO ALARM VALUES('26', 'E026', 'Speed detection fault', 'The speed signal is lost', 'Check the speed detection');
INSERT INTO ALARM VALUES('27', 'E027', 'Main controller fault', 'The main controller reports an internal error', 'Restart the controller; ask for support');
INSERT INTO ALARM VALUES('28', 'E028', 'DSP watchdog', 'The DSP stopped answering', 'Restart the controller; ask for support');
INSERT INTO ALARM VALUES('29', 'E029', 'ARM watchdog', 'The ARM processor stopped answering', 'Restart the controller; ask for support');
INSERT INTO ALARM VALUES('30', 'E030', 'Parameter memory fault', 'Parameters cannot be read or stored', 'Restore the parameters; ask for support');
INSERT INTO ALARM VALUES('31', 'E031', 'External fault', 'The external fault input is active', 'Check the device at the external fault input');
INSERT INTO ALARM VALUES('32', 'E032', 'Emergency stop', 'The emergency stop was pressed', 'Release the emergency stop and reset');
INSERT INTO ALARM VALUES('33', 'E033', 'High-voltage breaker fault', 'The high-voltage breaker did not switch', 'Check the breaker and its control circuit');
INSERT INTO ALARM VALUES('34', 'E034', 'Precharge fault', 'The cells did not charge in time', 'Check the precharge circuit');
INSERT INTO ALARM VALUES('35', 'E035', 'Bypass cabinet fault', 'The bypass cabinet reports a fault', 'Check the bypass cabinet');
INSERT INTO ALARM VALUES('36', 'E036', 'Switching cabinet fault', 'The switching cabinet reports a fault', 'Check the switching cabinet');
INSERT INTO ALARM VALUES('37', 'E037', 'Motor overtemperature', 'The motor temperature input is active', 'Check the motor cooling');
INSERT INTO ALARM VALUES('38', 'E038', 'Analogue reference lost', 'The analogue reference is below its range', 'Check the reference signal');
INSERT INTO ALARM VALUES('39', 'E039', 'Encoder fault', 'The encoder signal is missing', 'Check the encoder and its cable');
INSERT INTO ALARM VALUES('40', 'E040', 'Synchronous switching failed', 'The drive did not reach the mains in phase', 'Check the mains measurement; try again');
INSERT INTO ALARM VALUES('41', 'E041', 'Output frequency limit', 'The output frequency reached its limit', 'Check the reference and the limits');
INSERT INTO ALARM VALUES('42', 'E042', 'Fibre board fault', 'The fibre interface board reports a fault', 'Check the fibre interface board');
INSERT INTO ALARM VALUES('43', 'E043', 'Cell communication lost', 'A cell stopped answering', 'Check the fibres of the cells');
INSERT INTO ALARM VALUES('44', 'E044', 'Too many cells bypassed', 'More cells bypassed than the drive can run with', 'Replace the failed cells');
INSERT INTO ALARM VALUES('45', 'C045', 'Cell overcurrent', 'Bit 0 of the cell fault word: cell overcurrent', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('46', 'C046', 'Cell DC overvoltage', 'Bit 1 of the cell fault word: cell DC overvoltage', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('47', 'C047', 'Cell DC undervoltage', 'Bit 2 of the cell fault word: cell DC undervoltage', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('48', 'C048', 'Cell overheat', 'Bit 3 of the cell fault word: cell overheat', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('49', 'C049', 'Cell input phase loss', 'Bit 4 of the cell fault word: cell input phase loss', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('50', 'C050', 'Cell fuse blown', 'Bit 5 of the cell fault word: cell fuse blown', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('51', 'C051', 'Cell upper IGBT fault', 'Bit 6 of the cell fault word: cell upper IGBT fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('52', 'C052', 'Cell lower IGBT fault', 'Bit 7 of the cell fault word: cell lower IGBT fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('53', 'C053', 'Cell driver supply fault', 'Bit 8 of the cell fault word: cell driver supply fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('54', 'C054', 'Cell fibre receive fault', 'Bit 9 of the cell fault word: cell fibre receive fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('55', 'C055', 'Cell fibre send fault', 'Bit 10 of the cell fault word: cell fibre send fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('56', 'C056', 'Cell bypass contactor fault', 'Bit 11 of the cell fault word: cell bypass contactor fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('57', 'C057', 'Cell capacitor fault', 'Bit 12 of the cell fault word: cell capacitor fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('58', 'C058', 'Cell temperature sensor fault', 'Bit 13 of the cell fault word: cell temperature sensor fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('59', 'C059', 'Cell control supply fault', 'Bit 14 of the cell fault word: cell control supply fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('60', 'C060', 'Cell board fault', 'Bit 15 of the cell fault word: cell board fault', 'See the power-cell page for the cell; bypass and replace it when needed');
INSERT INTO ALARM VALUES('61', 'E061', 'Output current unbalance', 'Output current unbalance: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('62', 'E062', 'Output voltage unbalance', 'Output voltage unbalance: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('63', 'E063', 'Transformer winding overheat', 'Transformer winding overheat: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('64', 'E064', 'Cooling water fault', 'Cooling water fault: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('65', 'E065', 'Cabinet overheat', 'Cabinet overheat: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('66', 'E066', 'Air flow fault', 'Air flow fault: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('67', 'E067', 'Grounding switch closed', 'Grounding switch closed: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('68', 'E068', 'Upper controller stop', 'Upper controller stop: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('69', 'E069', 'Load shedding', 'Load shedding: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('70', 'E070', 'Restart failed', 'Restart failed: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('71', 'E071', 'Flying start failed', 'Flying start failed: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('72', 'E072', 'Brake fault', 'Brake fault: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('73', 'E073', 'Motor insulation low', 'Motor insulation low: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('74', 'E074', 'Time-out of the run command', 'Time-out of the run command: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('75', 'E075', 'Reference out of range', 'Reference out of range: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('76', 'E076', 'Hardware version mismatch', 'Hardware version mismatch: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('77', 'E077', 'Software version mismatch', 'Software version mismatch: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('78', 'E078', 'Licence expired', 'Licence expired: see the event record', 'Check the device concerned, then reset; ask for support when it returns');
INSERT INTO ALARM VALUES('79', 'A079', 'Output current high', 'Output current high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('80', 'A080', 'Motor load high', 'Motor load high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('81', 'A081', 'Input voltage low', 'Input voltage low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('82', 'A082', 'Input voltage high', 'Input voltage high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('83', 'A083', 'Transformer temperature high', 'Transformer temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('84', 'A084', 'Cabinet temperature high', 'Cabinet temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('85', 'A085', 'Fan fault', 'Fan fault (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('86', 'A086', 'Air filter blocked', 'Air filter blocked (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('87', 'A087', 'Control supply low', 'Control supply low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('88', 'A088', 'UPS on battery', 'UPS on battery (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('89', 'A089', 'Communication slow', 'Communication slow (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('90', 'A090', 'Reference lost', 'Reference lost (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('91', 'A091', 'Speed deviation', 'Speed deviation (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('92', 'A092', 'Torque limit reached', 'Torque limit reached (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('93', 'A093', 'Cell bypassed', 'Cell bypassed (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('94', 'A094', 'Cabinet door open', 'Cabinet door open (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('95', 'A095', 'Grid frequency deviation', 'Grid frequency deviation (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('96', 'A096', 'Grid voltage dip', 'Grid voltage dip (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('97', 'A097', 'Harmonic content high', 'Harmonic content high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('98', 'A098', 'Power factor low', 'Power factor low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('99', 'A099', 'Running hours due for service', 'Running hours due for service (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('100', 'A100', 'Fan hours due for service', 'Fan hours due for service (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('101', 'A101', 'Battery of the clock low', 'Battery of the clock low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('102', 'A102', 'Parameter changed while running', 'Parameter changed while running (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('103', 'A103', 'Switching cabinet not ready', 'Switching cabinet not ready (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('104', 'A104', 'Bypass not possible', 'Bypass not possible (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('105', 'A105', 'Mains switch-over pending', 'Mains switch-over pending (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('106', 'A106', 'Inverter switch-over pending', 'Inverter switch-over pending (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('107', 'A107', 'Synchronisation slow', 'Synchronisation slow (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('108', 'A108', 'High voltage off', 'High voltage off (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('109', 'A109', 'Precharge slow', 'Precharge slow (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('110', 'A110', 'Remote control lost', 'Remote control lost (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('111', 'A111', 'Local control active', 'Local control active (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('112', 'A112', 'Water temperature high', 'Water temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('113', 'A113', 'Water flow low', 'Water flow low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('114', 'A114', 'Leakage detected', 'Leakage detected (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('115', 'A115', 'Humidity high', 'Humidity high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('116', 'A116', 'Motor vibration high', 'Motor vibration high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('117', 'A117', 'Motor bearing temperature high', 'Motor bearing temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('118', 'A118', 'Motor winding temperature high', 'Motor winding temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('119', 'A119', 'Encoder signal weak', 'Encoder signal weak (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('120', 'A120', 'Analogue input out of range', 'Analogue input out of range (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('121', 'A121', 'Digital input conflict', 'Digital input conflict (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('122', 'A122', 'Event log full', 'Event log full (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('123', 'A123', 'Cell temperature high', 'Cell temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('124', 'A124', 'Cell DC voltage high', 'Cell DC voltage high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('125', 'A125', 'Cell DC voltage low', 'Cell DC voltage low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('126', 'A126', 'Cell fan fault', 'Cell fan fault (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('127', 'A127', 'Cell fibre signal weak', 'Cell fibre signal weak (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('128', 'A128', 'Cell capacitor ageing', 'Cell capacitor ageing (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('129', 'A129', 'Cell supply unbalance', 'Cell supply unbalance (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('130', 'A130', 'Cell board temperature high', 'Cell board temperature high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('131', 'A131', 'Cell current high', 'Cell current high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('132', 'A132', 'Cell driver warning', 'Cell driver warning (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('133', 'A133', 'Cell bypass prepared', 'Cell bypass prepared (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('134', 'A134', 'Cell reset pending', 'Cell reset pending (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('135', 'A135', 'Cell version differs', 'Cell version differs (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('136', 'A136', 'Cell self-test running', 'Cell self-test running (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('137', 'A137', 'Cell input voltage high', 'Cell input voltage high (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('138', 'A138', 'Cell input voltage low', 'Cell input voltage low (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('139', 'A139', 'Cell output voltage deviation', 'Cell output voltage deviation (an alarm: the drive keeps running)', 'Attend to it before the next stop');
INSERT INTO ALARM VALUES('140', 'A140', 'Cell heat sink dirty', 'Cell heat sink dirty (an alarm: the drive keeps running)', 'Attend to it before the next stop');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('4001', '1', 'Output frequency', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');
INSERT INTO COMSIGNAL VALUES('4002', '2', 'Set frequency', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Frequency reference');
INSERT INTO COMSIGNAL VALUES('4003', '3', 'Output voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '6000', '1', 'Output voltage; rated value for the per-unit view');
INSERT INTO COMSIGNAL VALUES('4004', '4', 'Output current', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.02*0.1', '1', 'Output current');
INSERT INTO COMSIGNAL VALUES('4005', '5', 'Input voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '3', '6000', '1', 'Input voltage');
INSERT INTO COMSIGNAL VALUES('4006', '6', 'Input current', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Input current');
INSERT INTO COMSIGNAL VALUES('4007', '7', 'Power factor', '-100', '1', 'NULL', '100', '-100', '0', 'P00.00', '0', '0', NULL, '0', 'Input power factor');
INSERT INTO COMSIGNAL VALUES('4008', '8', 'Output power', '1', '1', 'kW', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output power');
INSERT INTO COMSIGNAL VALUES('4009', '9', 'Transformer temperature', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', 'Transformer temperature');
INSERT INTO COMSIGNAL VALUES('4010', '10', 'Cabinet temperature', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', 'Cabinet temperature');
INSERT INTO COMSIGNAL VALUES('4011', '11', 'Bypassed cells', '1', '1', 'NULL', '30', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Number of bypassed cells');
INSERT INTO COMSIGNAL VALUES('4012', '12', 'Alarm active', '1', '1', 'NULL', '1', '0', '1', 'P03.05', '0', '0', NULL, '0', 'Bit 0 of the alarm handling state (M-12)');
INSERT INTO COMSIGNAL VALUES('4012', '12', 'Bypass active', '1', '1', 'NULL', '1', '0', '2', 'P00.09', '1', '0', NULL, '0', 'Bit 1 of the alarm handling state (M-12)');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('4001', '16640', 'Output frequency', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output frequency');
INSERT INTO ETHSIGNAL VALUES('4002', '16641', 'Set frequency', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Frequency reference');
INSERT INTO ETHSIGNAL VALUES('4003', '16642', 'Output voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '6000', '1', 'Output voltage; rated value for the per-unit view');
INSERT INTO ETHSIGNAL VALUES('4004', '16643', 'Output current', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.02*0.1', '1', 'Output current');
INSERT INTO ETHSIGNAL VALUES('4005', '16644', 'Input voltage', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '3', '6000', '1', 'Input voltage');
INSERT INTO ETHSIGNAL VALUES('4006', '16645', 'Input current', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Input current');
INSERT INTO ETHSIGNAL VALUES('4007', '16646', 'Power factor', '-100', '1', 'NULL', '100', '-100', '0', 'P00.00', '0', '0', NULL, '0', 'Input power factor');
INSERT INTO ETHSIGNAL VALUES('4008', '16647', 'Output power', '1', '1', 'kW', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Output power');
INSERT INTO ETHSIGNAL VALUES('4009', '16648', 'Transformer temperature', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', 'Transformer temperature');
INSERT INTO ETHSIGNAL VALUES('4010', '16649', 'Cabinet temperature', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', 'Cabinet temperature');
INSERT INTO ETHSIGNAL VALUES('4011', '16650', 'Bypassed cells', '1', '1', 'NULL', '30', '0', '0', 'P00.00', '0', '0', NULL, '0', 'Number of bypassed cells');
INSERT INTO ETHSIGNAL VALUES('4012', '16651', 'Alarm active', '1', '1', 'NULL', '1', '0', '1', 'P03.05', '0', '0', NULL, '0', 'Bit 0 of the alarm handling state (M-12)');
INSERT INTO ETHSIGNAL VALUES('4012', '16652', 'Bypass active', '1', '1', 'NULL', '1', '0', '2', 'P00.09', '1', '0', NULL, '0', 'Bit 1 of the alarm handling state (M-12)');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', 'Output frequency', '100', '0', 'Hz', '12000', '0', '0', 'P00.03', '0');
INSERT INTO SDSIGNAL VALUES('2', 'Output current', '10', '2', 'A', '30000', '0', '0', 'P01.02', '10');
INSERT INTO SDSIGNAL VALUES('3', 'Output voltage', '1', '1', 'V', '11000', '0', '0', 'P01.01', '1');
INSERT INTO SDSIGNAL VALUES('4', 'Alarm word', '1', '0', 'NULL', '65535', '0', '1', 'P03.05', '0');

COMMIT;
