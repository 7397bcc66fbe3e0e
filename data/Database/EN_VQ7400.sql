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
INSERT INTO ALARM VALUES('11', 'E011', 'Cell IGBT fault', 'IGBT overcurrent or drive fault in a cell', 'Bypass the cell; replace the cell');
INSERT INTO ALARM VALUES('/', NULL, NULL, ' or a gate driver board fault', '; check the gate driver board of the cell');
INSERT INTO ALARM VALUES('12', 'E012', 'Cell bypass failed', 'Bypass contactor did not close', 'Check the bypass contactor and its supply');
INSERT INTO ALARM VALUES('13', 'E013', 'Control power loss', 'Control power supply lost', 'Check the UPS and the control supply');
INSERT INTO ALARM VALUES('14', 'E014', 'Cabinet door open', 'A cabinet door was opened while high voltage was on', 'Close the doors; check the door switches');
INSERT INTO ALARM VALUES('15', 'E015', 'Communication fault', 'No data from the upper controller within the time-out', 'Check the communication cable and settings');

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
