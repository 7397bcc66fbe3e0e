-- VQ7400 cascaded medium-voltage drive, Chinese, function-code versions 2.00 and 2.10
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_200(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 System settings
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P00', '系统设置', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('24576', '24576', 'P00.00', '控制方式', '1', '1', '1', '0', '0', '2', '-', '0:V/F控制
1:无速度传感器矢量控制
2:同步电机控制');
INSERT INTO FUNCODE_200 VALUES('24577', '24577', 'P00.01', '运行指令通道', '0', '1', '0', '0', '0', '3', '-', '0:本地键盘
1:远程端子
2:串行通讯
3:以太网');
INSERT INTO FUNCODE_200 VALUES('24578', '24578', 'P00.02', '频率源', '0', '1', '0', '0', '0', '3', '-', '0:数字设定
1:模拟量输入4~20mA
2:通讯
3:多段速');
INSERT INTO FUNCODE_200 VALUES('24579', '24579', 'P00.03', '最大输出频率', '50.00', '100', '1', '1', 'P00.04', '120.00', 'Hz', 'P00.04~120.00Hz');
INSERT INTO FUNCODE_200 VALUES('24580', '24580', 'P00.04', '上限频率', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_200 VALUES('24581', '24581', 'P00.05', '数字设定频率', '50.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_200 VALUES('24582', '24582', 'P00.06', '加速时间', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_200 VALUES('24583', '24583', 'P00.07', '减速时间', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_200 VALUES('24584', '24584', 'P00.08', '每相功率单元数', '6', '1', '1', '1', '1', '12', '-', '1~12，由变频器额定电压确定');
INSERT INTO FUNCODE_200 VALUES('24585', '24585', 'P00.09', '单元旁路功能', '1', '1', '0', '0', '0', '2', '-', '0:禁止
1:自动旁路
2:手动旁路');
INSERT INTO FUNCODE_200 VALUES('24586', '24586', 'P00.10', '中性点偏移', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
INSERT INTO FUNCODE_200 VALUES('24587', '24587', 'P00.11', '高压就绪延时', '5.0', '10', '0', '1', '0.0', '60.0', 's', '0.0~60.0s');
-- P01 Motor parameters
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P01', '电机参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('24832', '24832', 'P01.00', '电机额定功率', '1000', '1', '1', '1', '100', '20000', 'kW', '100~20000kW');
INSERT INTO FUNCODE_200 VALUES('24833', '24833', 'P01.01', '电机额定电压', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');
INSERT INTO FUNCODE_200 VALUES('24834', '24834', 'P01.02', '电机额定电流', '115.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_200 VALUES('24835', '24835', 'P01.03', '电机额定频率', '50.00', '100', '1', '1', '10.00', 'P00.03', 'Hz', '10.00Hz~P00.03');
INSERT INTO FUNCODE_200 VALUES('24836', '24836', 'P01.04', '电机额定转速', '1485', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
INSERT INTO FUNCODE_200 VALUES('24837', '24837', 'P01.05', '电机极对数', '2', '1', '1', '1', '1', '16', '-', '1~16');
INSERT INTO FUNCODE_200 VALUES('24838', '24838', 'P01.06', '电机空载电流', '30.0', '10', '1', '1', '1.0', 'P01.02', 'A', '1.0A~P01.02');
-- P02 Power cell parameters
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P02', '功率单元参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('25088', '25088', 'P02.00', '单元额定电压', '577', '1', '1', '1', '480', '1380', 'V', '480~1380V');
INSERT INTO FUNCODE_200 VALUES('25089', '25089', 'P02.01', '单元额定电流', '150', '1', '1', '1', '40', '1500', 'A', '40~1500A');
INSERT INTO FUNCODE_200 VALUES('25090', '25090', 'P02.02', '单元直流母线过压点', '1000', '1', '1', '1', '800', '1200', 'V', '800~1200V');
INSERT INTO FUNCODE_200 VALUES('25091', '25091', 'P02.03', '单元直流母线欠压点', '550', '1', '1', '1', '400', '700', 'V', '400~700V');
INSERT INTO FUNCODE_200 VALUES('25092', '25092', 'P02.04', '单元温度告警点', '75', '1', '0', '1', '50', '90', 'C', '50~90C');
INSERT INTO FUNCODE_200 VALUES('25093', '25093', 'P02.05', '单元通讯方式', '0', '1', '1', '0', '0', '1', '-', '0:光纤
1:冗余光纤');
-- P03 Protection
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P03', '保护参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('25344', '25344', 'P03.00', '过流保护点', '150.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0%（额定电流）');
INSERT INTO FUNCODE_200 VALUES('25345', '25345', 'P03.01', '过载保护时间', '60', '1', '0', '1', '1', '600', 's', '1~600s');
INSERT INTO FUNCODE_200 VALUES('25346', '25346', 'P03.02', '输入欠压点', '80.0', '10', '0', '1', '50.0', '95.0', '%', '50.0~95.0%');
INSERT INTO FUNCODE_200 VALUES('25347', '25347', 'P03.03', '输入过压点', '115.0', '10', '0', '1', '105.0', '130.0', '%', '105.0~130.0%');
INSERT INTO FUNCODE_200 VALUES('25348', '25348', 'P03.04', '输出接地保护', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
INSERT INTO FUNCODE_200 VALUES('25349', '25349', 'P03.05', '变压器过热动作', '0', '1', '0', '0', '0', '1', '-', '0:仅告警
1:跳闸');
-- P05 Communication
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P05', '通讯', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('25856', '25856', 'P05.00', '串口站地址', '1', '1', '0', '1', '1', '247', '-', '1~247');
INSERT INTO FUNCODE_200 VALUES('25857', '25857', 'P05.01', '串口波特率', '3', '1', '0', '0', '0', '5', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS');
INSERT INTO FUNCODE_200 VALUES('25858', '25858', 'P05.02', '串口数据格式', '0', '1', '0', '0', '0', '2', '-', '0:N,8,1
1:E,8,1
2:O,8,1');
INSERT INTO FUNCODE_200 VALUES('25859', '25859', 'P05.03', '以太网IP地址高位字', '0xC0A8', '1', '0', '2', '0', '65535', '-', 'IP地址的高16位');
INSERT INTO FUNCODE_200 VALUES('25860', '25860', 'P05.04', '以太网IP地址低位字', '0x0164', '1', '0', '2', '0', '65535', '-', 'IP地址的低16位');
INSERT INTO FUNCODE_200 VALUES('25861', '25861', 'P05.05', '用户密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535；0为清除密码');
-- P08 Fault records
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P08', '故障记录', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('26624', '26624', 'P08.00', '最近一次故障代码', '0', '1', '2', '1', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_200 VALUES('26625', '26625', 'P08.01', '最近一次故障时输出频率', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', '只读');
INSERT INTO FUNCODE_200 VALUES('26626', '26626', 'P08.02', '最近一次故障时输出电流', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', '只读');
INSERT INTO FUNCODE_200 VALUES('26627', '26627', 'P08.03', '最近一次故障时输出电压', '0', '1', '2', '1', '0', '65535', 'V', '只读');
INSERT INTO FUNCODE_200 VALUES('26628', '26628', 'P08.04', '最近一次故障的功率单元', '0', '1', '2', '1', '0', '65535', '-', '相×100+单元号（只读）');
INSERT INTO FUNCODE_200 VALUES('26629', '26629', 'P08.05', '最近一次故障时运行时间', '0', '1', '2', '1', '0', '65535', 'h', '只读');
-- P99 Factory parameters
INSERT INTO FUNCODE_200 VALUES('功能码组', 'P99', '厂家参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('49920', '49920', 'P99.00', '厂家密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_200 VALUES('49921', '49921', 'P99.01', '变频器额定电压', '机型确定', '1', '1', '1', '3000', '11000', 'V', '3000~11000V；由机型确定');
INSERT INTO FUNCODE_200 VALUES('49922', '49922', 'P99.02', '输出电流校正', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
INSERT INTO FUNCODE_200 VALUES('49923', '49923', 'P99.03', '输入电压校正', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_200 VALUES('通讯参数: 命令寄存器', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_200 VALUES('8192', '8192', 'P00.00', '控制命令', '0', '1', '0', '0', '0', '7', '-', '0:无命令
1:运行
5:停机
6:紧急停机
7:故障复位');
INSERT INTO FUNCODE_200 VALUES('8193', '8193', 'P00.01', '通讯设定频率', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_200 VALUES('709', '709', 'P00.02', '变频器机型代码', '7400', '1', '2', '1', '0', '65535', '-', '变频器上报的机型代码（只读）');
INSERT INTO FUNCODE_200 VALUES('4320', '4320', 'P00.03', '故障字1低字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字1的第0至15位（只读）');
INSERT INTO FUNCODE_200 VALUES('4321', '4321', 'P00.04', '故障字1高字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字1的第16至31位（只读）');
INSERT INTO FUNCODE_200 VALUES('4322', '4322', 'P00.05', '故障字2低字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字2的第0至15位（只读）');
INSERT INTO FUNCODE_200 VALUES('4323', '4323', 'P00.06', '故障字2高字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字2的第16至31位（只读）');
INSERT INTO FUNCODE_200 VALUES('4324', '4324', 'P00.07', '故障字3低字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字3的第0至15位（只读）');
INSERT INTO FUNCODE_200 VALUES('4325', '4325', 'P00.08', '故障字3高字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字3的第16至31位（只读）');
INSERT INTO FUNCODE_200 VALUES('4330', '4330', 'P00.09', '告警处理字1', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第1字；有告警时第1字不为0（只读）');
INSERT INTO FUNCODE_200 VALUES('4331', '4331', 'P00.10', '告警处理字2', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第2字；有告警时第1字不为0（只读）');
INSERT INTO FUNCODE_200 VALUES('4332', '4332', 'P00.11', '告警处理字3', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第3字；有告警时第1字不为0（只读）');
INSERT INTO FUNCODE_200 VALUES('4333', '4333', 'P00.12', '告警处理字4', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第4字；有告警时第1字不为0（只读）');

CREATE  TABLE  FUNCODE_210(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 System settings
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P00', '系统设置', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('24576', '24576', 'P00.00', '控制方式', '1', '1', '1', '0', '0', '2', '-', '0:V/F控制
1:无速度传感器矢量控制
2:同步电机控制');
INSERT INTO FUNCODE_210 VALUES('24577', '24577', 'P00.01', '运行指令通道', '0', '1', '0', '0', '0', '3', '-', '0:本地键盘
1:远程端子
2:串行通讯
3:以太网');
INSERT INTO FUNCODE_210 VALUES('24578', '24578', 'P00.02', '频率源', '0', '1', '0', '0', '0', '3', '-', '0:数字设定
1:模拟量输入4~20mA
2:通讯
3:多段速');
INSERT INTO FUNCODE_210 VALUES('24579', '24579', 'P00.03', '最大输出频率', '50.00', '100', '1', '1', 'P00.04', '120.00', 'Hz', 'P00.04~120.00Hz');
INSERT INTO FUNCODE_210 VALUES('24580', '24580', 'P00.04', '上限频率', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_210 VALUES('24581', '24581', 'P00.05', '数字设定频率', '50.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_210 VALUES('24582', '24582', 'P00.06', '加速时间', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_210 VALUES('24583', '24583', 'P00.07', '减速时间', '60.0', '10', '0', '1', '1.0', '3000.0', 's', '1.0~3000.0s');
INSERT INTO FUNCODE_210 VALUES('24584', '24584', 'P00.08', '每相功率单元数', '6', '1', '1', '1', '1', '12', '-', '1~12，由变频器额定电压确定');
INSERT INTO FUNCODE_210 VALUES('24585', '24585', 'P00.09', '单元旁路功能', '1', '1', '0', '0', '0', '2', '-', '0:禁止
1:自动旁路
2:手动旁路');
INSERT INTO FUNCODE_210 VALUES('24586', '24586', 'P00.10', '中性点偏移', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
INSERT INTO FUNCODE_210 VALUES('24587', '24587', 'P00.11', '高压就绪延时', '5.0', '10', '0', '1', '0.0', '60.0', 's', '0.0~60.0s');
INSERT INTO FUNCODE_210 VALUES('24588', '24588', 'P00.12', '飞车起动', '0', '1', '0', '0', '0', '1', '-', '0:禁止
1:允许');
-- P01 Motor parameters
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P01', '电机参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('24832', '24832', 'P01.00', '电机额定功率', '1000', '1', '1', '1', '100', '20000', 'kW', '100~20000kW');
INSERT INTO FUNCODE_210 VALUES('24833', '24833', 'P01.01', '电机额定电压', '6000', '1', '1', '1', '3000', '11000', 'V', '3000~11000V');
INSERT INTO FUNCODE_210 VALUES('24834', '24834', 'P01.02', '电机额定电流', '115.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_210 VALUES('24835', '24835', 'P01.03', '电机额定频率', '50.00', '100', '1', '1', '10.00', 'P00.03', 'Hz', '10.00Hz~P00.03');
INSERT INTO FUNCODE_210 VALUES('24836', '24836', 'P01.04', '电机额定转速', '1485', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
INSERT INTO FUNCODE_210 VALUES('24837', '24837', 'P01.05', '电机极对数', '2', '1', '1', '1', '1', '16', '-', '1~16');
INSERT INTO FUNCODE_210 VALUES('24838', '24838', 'P01.06', '电机空载电流', '30.0', '10', '1', '1', '1.0', 'P01.02', 'A', '1.0A~P01.02');
-- P02 Power cell parameters
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P02', '功率单元参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('25088', '25088', 'P02.00', '单元额定电压', '577', '1', '1', '1', '480', '1380', 'V', '480~1380V');
INSERT INTO FUNCODE_210 VALUES('25089', '25089', 'P02.01', '单元额定电流', '150', '1', '1', '1', '40', '1500', 'A', '40~1500A');
INSERT INTO FUNCODE_210 VALUES('25090', '25090', 'P02.02', '单元直流母线过压点', '1000', '1', '1', '1', '800', '1200', 'V', '800~1200V');
INSERT INTO FUNCODE_210 VALUES('25091', '25091', 'P02.03', '单元直流母线欠压点', '550', '1', '1', '1', '400', '700', 'V', '400~700V');
INSERT INTO FUNCODE_210 VALUES('25092', '25092', 'P02.04', '单元温度告警点', '75', '1', '0', '1', '50', '90', 'C', '50~90C');
INSERT INTO FUNCODE_210 VALUES('25093', '25093', 'P02.05', '单元通讯方式', '0', '1', '1', '0', '0', '1', '-', '0:光纤
1:冗余光纤');
-- P03 Protection
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P03', '保护参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('25344', '25344', 'P03.00', '过流保护点', '150.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0%（额定电流）');
INSERT INTO FUNCODE_210 VALUES('25345', '25345', 'P03.01', '过载保护时间', '60', '1', '0', '1', '1', '600', 's', '1~600s');
INSERT INTO FUNCODE_210 VALUES('25346', '25346', 'P03.02', '输入欠压点', '80.0', '10', '0', '1', '50.0', '95.0', '%', '50.0~95.0%');
INSERT INTO FUNCODE_210 VALUES('25347', '25347', 'P03.03', '输入过压点', '115.0', '10', '0', '1', '105.0', '130.0', '%', '105.0~130.0%');
INSERT INTO FUNCODE_210 VALUES('25348', '25348', 'P03.04', '输出接地保护', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
INSERT INTO FUNCODE_210 VALUES('25349', '25349', 'P03.05', '变压器过热动作', '0', '1', '0', '0', '0', '1', '-', '0:仅告警
1:跳闸');
-- P05 Communication
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P05', '通讯', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('25856', '25856', 'P05.00', '串口站地址', '1', '1', '0', '1', '1', '247', '-', '1~247');
INSERT INTO FUNCODE_210 VALUES('25857', '25857', 'P05.01', '串口波特率', '3', '1', '0', '0', '0', '5', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS');
INSERT INTO FUNCODE_210 VALUES('25858', '25858', 'P05.02', '串口数据格式', '0', '1', '0', '0', '0', '2', '-', '0:N,8,1
1:E,8,1
2:O,8,1');
INSERT INTO FUNCODE_210 VALUES('25859', '25859', 'P05.03', '以太网IP地址高位字', '0xC0A8', '1', '0', '2', '0', '65535', '-', 'IP地址的高16位');
INSERT INTO FUNCODE_210 VALUES('25860', '25860', 'P05.04', '以太网IP地址低位字', '0x0164', '1', '0', '2', '0', '65535', '-', 'IP地址的低16位');
INSERT INTO FUNCODE_210 VALUES('25861', '25861', 'P05.05', '用户密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535；0为清除密码');
-- P08 Fault records
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P08', '故障记录', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('26624', '26624', 'P08.00', '最近一次故障代码', '0', '1', '2', '1', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_210 VALUES('26625', '26625', 'P08.01', '最近一次故障时输出频率', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', '只读');
INSERT INTO FUNCODE_210 VALUES('26626', '26626', 'P08.02', '最近一次故障时输出电流', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', '只读');
INSERT INTO FUNCODE_210 VALUES('26627', '26627', 'P08.03', '最近一次故障时输出电压', '0', '1', '2', '1', '0', '65535', 'V', '只读');
INSERT INTO FUNCODE_210 VALUES('26628', '26628', 'P08.04', '最近一次故障的功率单元', '0', '1', '2', '1', '0', '65535', '-', '相×100+单元号（只读）');
INSERT INTO FUNCODE_210 VALUES('26629', '26629', 'P08.05', '最近一次故障时运行时间', '0', '1', '2', '1', '0', '65535', 'h', '只读');
-- P99 Factory parameters
INSERT INTO FUNCODE_210 VALUES('功能码组', 'P99', '厂家参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('49920', '49920', 'P99.00', '厂家密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_210 VALUES('49921', '49921', 'P99.01', '变频器额定电压', '机型确定', '1', '1', '1', '3000', '11000', 'V', '3000~11000V；由机型确定');
INSERT INTO FUNCODE_210 VALUES('49922', '49922', 'P99.02', '输出电流校正', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
INSERT INTO FUNCODE_210 VALUES('49923', '49923', 'P99.03', '输入电压校正', '1.000', '1000', '0', '1', '0.800', '1.200', '-', '0.800~1.200');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_210 VALUES('通讯参数: 命令寄存器', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_210 VALUES('8192', '8192', 'P00.00', '控制命令', '0', '1', '0', '0', '0', '7', '-', '0:无命令
1:运行
5:停机
6:紧急停机
7:故障复位');
INSERT INTO FUNCODE_210 VALUES('8193', '8193', 'P00.01', '通讯设定频率', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_210 VALUES('709', '709', 'P00.02', '变频器机型代码', '7400', '1', '2', '1', '0', '65535', '-', '变频器上报的机型代码（只读）');
INSERT INTO FUNCODE_210 VALUES('4320', '4320', 'P00.03', '故障字1低字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字1的第0至15位（只读）');
INSERT INTO FUNCODE_210 VALUES('4321', '4321', 'P00.04', '故障字1高字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字1的第16至31位（只读）');
INSERT INTO FUNCODE_210 VALUES('4322', '4322', 'P00.05', '故障字2低字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字2的第0至15位（只读）');
INSERT INTO FUNCODE_210 VALUES('4323', '4323', 'P00.06', '故障字2高字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字2的第16至31位（只读）');
INSERT INTO FUNCODE_210 VALUES('4324', '4324', 'P00.07', '故障字3低字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字3的第0至15位（只读）');
INSERT INTO FUNCODE_210 VALUES('4325', '4325', 'P00.08', '故障字3高字', '0x0000', '1', '2', '2', '0', '65535', '-', '故障字3的第16至31位（只读）');
INSERT INTO FUNCODE_210 VALUES('4330', '4330', 'P00.09', '告警处理字1', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第1字；有告警时第1字不为0（只读）');
INSERT INTO FUNCODE_210 VALUES('4331', '4331', 'P00.10', '告警处理字2', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第2字；有告警时第1字不为0（只读）');
INSERT INTO FUNCODE_210 VALUES('4332', '4332', 'P00.11', '告警处理字3', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第3字；有告警时第1字不为0（只读）');
INSERT INTO FUNCODE_210 VALUES('4333', '4333', 'P00.12', '告警处理字4', '0x0000', '1', '2', '2', '0', '65535', '-', '告警处理块第4字；有告警时第1字不为0（只读）');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '4000', '4000', 'M-00', '运行状态', '1', '55', '11', '1');
INSERT INTO STATUS VALUES('1', '4001', '4001', 'M-01', '输出频率', '100', '55', '11', '1');
INSERT INTO STATUS VALUES('2', '4002', '4002', 'M-02', '设定频率', '100', '55', '11', '1');
INSERT INTO STATUS VALUES('3', '4003', '4003', 'M-03', '输出电压', '1', '55', '11', '1');
INSERT INTO STATUS VALUES('4', '4004', '4004', 'M-04', '输出电流', '10', '55', '11', '1');
INSERT INTO STATUS VALUES('5', '4005', '4005', 'M-05', '输入电压', '1', '33', '22', '1');
INSERT INTO STATUS VALUES('6', '4006', '4006', 'M-06', '输入电流', '10', '33', '22', '1');
INSERT INTO STATUS VALUES('7', '4007', '4007', 'M-07', '功率因数', '-100', '33', '22', '0');
INSERT INTO STATUS VALUES('8', '4008', '4008', 'M-08', '输出功率', '1', '33', '22', '1');
INSERT INTO STATUS VALUES('9', '4009', '4009', 'M-09', '变压器温度', '-10', '22', '33', '1');
INSERT INTO STATUS VALUES('10', '4010', '4010', 'M-10', '柜内温度', '-10', '22', '33', '0');
INSERT INTO STATUS VALUES('11', '4011', '4011', 'M-11', '已旁路单元数', '1', '22', '33', '0');
INSERT INTO STATUS VALUES('12', '4012', '4012', 'M-12', '告警处理状态', '1', '22', '33', '0');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'E001', '输出过流', '加速太快；负载突变；输出短路', '增大加速时间；检查负载和输出电缆');
INSERT INTO ALARM VALUES('2', 'E002', '电机过载', '负载长时间过重；电机额定电流设置不正确', '减轻负载；检查P01.02');
INSERT INTO ALARM VALUES('3', 'E003', '输入欠压', '高压电源跌落或丢失', '检查高压电源和进线断路器');
INSERT INTO ALARM VALUES('4', 'E004', '输入过压', '高压电源过高', '检查电源电压和变压器分接头');
INSERT INTO ALARM VALUES('5', 'E005', '输出接地故障', '电机或电缆绝缘损坏', '测量电机和电缆的绝缘');
INSERT INTO ALARM VALUES('6', 'E006', '变压器过热', '冷却风扇停转；环境温度过高', '检查风扇和滤网');
INSERT INTO ALARM VALUES('7', 'E007', '单元直流过压', '减速太快；负载回馈能量', '增大减速时间');
INSERT INTO ALARM VALUES('8', 'E008', '单元直流欠压', '单元输入缺相；熔断器熔断', '检查单元输入熔断器和变压器副边');
INSERT INTO ALARM VALUES('9', 'E009', '单元过热', '单元散热器脏污；风扇故障', '清洁单元散热器；检查风扇');
INSERT INTO ALARM VALUES('10', 'E010', '单元光纤故障', '光纤断开或松动', '检查并重新插好光纤；损坏时更换');
INSERT INTO ALARM VALUES('11', 'E011', '单元IGBT故障', '单元IGBT过流或驱动故障，或驱动板故障', '旁路该单元；更换单元；检查功率单元驱动板');
INSERT INTO ALARM VALUES('12', 'E012', '单元旁路失败', '旁路接触器未闭合', '检查旁路接触器及其电源');
INSERT INTO ALARM VALUES('13', 'E013', '控制电源掉电', '控制电源丢失', '检查UPS和控制电源');
INSERT INTO ALARM VALUES('14', 'E014', '柜门打开', '高压带电时打开了柜门', '关好柜门；检查门开关');
INSERT INTO ALARM VALUES('15', 'E015', '通讯故障', '超时时间内未收到上位控制器数据', '检查通讯线缆和设置');
INSERT INTO ALARM VALUES('16', 'E016', '输出缺相', '输出有一相断开', '检查输出电缆和电机接线端子');
INSERT INTO ALARM VALUES('17', 'E017', '电机超速', '转速超过超速限值', '检查负载和速度限值');
INSERT INTO ALARM VALUES('18', 'E018', '电机堵转', '电机不随输出频率转动', '检查负载和电机');
INSERT INTO ALARM VALUES('19', 'E019', '输出过压', '输出电压超过限值', '检查V/f设置');
INSERT INTO ALARM VALUES('20', 'E020', '输入缺相', '输入缺一相', '检查进线电源和断路器');
INSERT INTO ALARM VALUES('21', 'E021', '输入电压不平衡', '输入各相电压相差过大', '检查电源和变压器');
INSERT INTO ALARM VALUES('22', 'E022', '变压器过流', '变压器原边电流过大', '检查负载和变压器');
INSERT INTO ALARM VALUES('23', 'E023', '风机电源故障', '冷却风机电源丢失', '检查风机电源及其断路器');
INSERT INTO ALARM VALUES('24', 'E024', '电流传感器故障', '电流传感器无有效信号', '检查传感器及其接线');
INSERT INTO ALARM VALUES('25', 'E025', '电压传感器故障', '电压传感器无有效信号', '检查传感器及其接线');
INSERT INTO ALARM VALUES('26', 'E026', '速度检测故障', '速度信号丢失', '检查速度检测');
INSERT INTO ALARM VALUES('27', 'E027', '主控故障', '主控制器报告内部错误', '重启控制器；联系技术支持');
INSERT INTO ALARM VALUES('28', 'E028', 'DSP看门狗', 'DSP停止响应', '重启控制器；联系技术支持');
INSERT INTO ALARM VALUES('29', 'E029', 'ARM看门狗', 'ARM处理器停止响应', '重启控制器；联系技术支持');
INSERT INTO ALARM VALUES('30', 'E030', '参数存储故障', '参数无法读取或保存', '恢复参数；联系技术支持');
INSERT INTO ALARM VALUES('31', 'E031', '外部故障', '外部故障输入动作', '检查外部故障输入所接设备');
INSERT INTO ALARM VALUES('32', 'E032', '紧急停机', '按下了急停按钮', '释放急停按钮后复位');
INSERT INTO ALARM VALUES('33', 'E033', '高压断路器故障', '高压断路器未动作', '检查断路器及其控制回路');
INSERT INTO ALARM VALUES('34', 'E034', '预充电故障', '单元未在规定时间内完成充电', '检查预充电回路');
INSERT INTO ALARM VALUES('35', 'E035', '旁路柜故障', '旁路柜报告故障', '检查旁路柜');
INSERT INTO ALARM VALUES('36', 'E036', '切换柜故障', '切换柜报告故障', '检查切换柜');
INSERT INTO ALARM VALUES('37', 'E037', '电机过温', '电机温度输入动作', '检查电机冷却');
INSERT INTO ALARM VALUES('38', 'E038', '模拟给定丢失', '模拟给定低于量程', '检查给定信号');
INSERT INTO ALARM VALUES('39', 'E039', '编码器故障', '编码器信号丢失', '检查编码器及其电缆');
INSERT INTO ALARM VALUES('40', 'E040', '同步切换失败', '未能与电网同相', '检查电网测量；重试');
INSERT INTO ALARM VALUES('41', 'E041', '输出频率限幅', '输出频率达到限值', '检查给定和限值');
INSERT INTO ALARM VALUES('42', 'E042', '光纤板故障', '光纤接口板报告故障', '检查光纤接口板');
INSERT INTO ALARM VALUES('43', 'E043', '单元通讯中断', '某单元停止应答', '检查单元光纤');
INSERT INTO ALARM VALUES('44', 'E044', '旁路单元过多', '旁路单元数超过允许值', '更换故障单元');
INSERT INTO ALARM VALUES('45', 'C045', '单元过流', '单元故障字第0位：单元过流', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('46', 'C046', '单元直流过压', '单元故障字第1位：单元直流过压', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('47', 'C047', '单元直流欠压', '单元故障字第2位：单元直流欠压', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('48', 'C048', '单元过热', '单元故障字第3位：单元过热', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('49', 'C049', '单元输入缺相', '单元故障字第4位：单元输入缺相', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('50', 'C050', '单元熔断器熔断', '单元故障字第5位：单元熔断器熔断', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('51', 'C051', '单元上桥IGBT故障', '单元故障字第6位：单元上桥IGBT故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('52', 'C052', '单元下桥IGBT故障', '单元故障字第7位：单元下桥IGBT故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('53', 'C053', '单元驱动电源故障', '单元故障字第8位：单元驱动电源故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('54', 'C054', '单元光纤接收故障', '单元故障字第9位：单元光纤接收故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('55', 'C055', '单元光纤发送故障', '单元故障字第10位：单元光纤发送故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('56', 'C056', '单元旁路接触器故障', '单元故障字第11位：单元旁路接触器故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('57', 'C057', '单元电容故障', '单元故障字第12位：单元电容故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('58', 'C058', '单元温度传感器故障', '单元故障字第13位：单元温度传感器故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('59', 'C059', '单元控制电源故障', '单元故障字第14位：单元控制电源故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('60', 'C060', '单元控制板故障', '单元故障字第15位：单元控制板故障', '查看功率单元页的故障单元；必要时旁路并更换该单元');
INSERT INTO ALARM VALUES('61', 'E061', '输出电流不平衡', '输出电流不平衡：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('62', 'E062', '输出电压不平衡', '输出电压不平衡：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('63', 'E063', '变压器绕组过热', '变压器绕组过热：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('64', 'E064', '冷却水故障', '冷却水故障：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('65', 'E065', '柜体过热', '柜体过热：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('66', 'E066', '风道风量故障', '风道风量故障：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('67', 'E067', '接地开关闭合', '接地开关闭合：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('68', 'E068', '上位机停机', '上位机停机：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('69', 'E069', '负载切除', '负载切除：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('70', 'E070', '再起动失败', '再起动失败：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('71', 'E071', '转速追踪失败', '转速追踪失败：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('72', 'E072', '制动故障', '制动故障：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('73', 'E073', '电机绝缘偏低', '电机绝缘偏低：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('74', 'E074', '运行命令超时', '运行命令超时：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('75', 'E075', '给定超出范围', '给定超出范围：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('76', 'E076', '硬件版本不匹配', '硬件版本不匹配：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('77', 'E077', '软件版本不匹配', '软件版本不匹配：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('78', 'E078', '授权到期', '授权到期：请查看事件记录', '检查相关设备后复位；故障反复出现时联系技术支持');
INSERT INTO ALARM VALUES('79', 'A079', '输出电流偏高', '输出电流偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('80', 'A080', '电机负载偏高', '电机负载偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('81', 'A081', '输入电压偏低', '输入电压偏低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('82', 'A082', '输入电压偏高', '输入电压偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('83', 'A083', '变压器温度偏高', '变压器温度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('84', 'A084', '柜内温度偏高', '柜内温度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('85', 'A085', '风机故障', '风机故障（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('86', 'A086', '滤网堵塞', '滤网堵塞（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('87', 'A087', '控制电源偏低', '控制电源偏低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('88', 'A088', 'UPS电池供电', 'UPS电池供电（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('89', 'A089', '通讯缓慢', '通讯缓慢（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('90', 'A090', '给定丢失', '给定丢失（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('91', 'A091', '速度偏差过大', '速度偏差过大（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('92', 'A092', '转矩达到限值', '转矩达到限值（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('93', 'A093', '单元已旁路', '单元已旁路（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('94', 'A094', '柜门打开', '柜门打开（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('95', 'A095', '电网频率偏差', '电网频率偏差（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('96', 'A096', '电网电压跌落', '电网电压跌落（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('97', 'A097', '谐波含量偏高', '谐波含量偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('98', 'A098', '功率因数偏低', '功率因数偏低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('99', 'A099', '运行时间到期需维护', '运行时间到期需维护（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('100', 'A100', '风机运行时间到期', '风机运行时间到期（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('101', 'A101', '时钟电池电量低', '时钟电池电量低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('102', 'A102', '运行中修改了参数', '运行中修改了参数（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('103', 'A103', '切换柜未就绪', '切换柜未就绪（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('104', 'A104', '无法旁路', '无法旁路（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('105', 'A105', '等待切换到电网', '等待切换到电网（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('106', 'A106', '等待切换到变频', '等待切换到变频（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('107', 'A107', '同步缓慢', '同步缓慢（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('108', 'A108', '高压未合闸', '高压未合闸（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('109', 'A109', '预充电缓慢', '预充电缓慢（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('110', 'A110', '远程控制丢失', '远程控制丢失（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('111', 'A111', '本地控制有效', '本地控制有效（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('112', 'A112', '水温偏高', '水温偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('113', 'A113', '水流量偏低', '水流量偏低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('114', 'A114', '检测到漏水', '检测到漏水（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('115', 'A115', '湿度偏高', '湿度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('116', 'A116', '电机振动偏大', '电机振动偏大（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('117', 'A117', '电机轴承温度偏高', '电机轴承温度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('118', 'A118', '电机绕组温度偏高', '电机绕组温度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('119', 'A119', '编码器信号弱', '编码器信号弱（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('120', 'A120', '模拟输入超出范围', '模拟输入超出范围（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('121', 'A121', '数字输入冲突', '数字输入冲突（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('122', 'A122', '事件记录已满', '事件记录已满（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('123', 'A123', '单元温度偏高', '单元温度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('124', 'A124', '单元直流电压偏高', '单元直流电压偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('125', 'A125', '单元直流电压偏低', '单元直流电压偏低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('126', 'A126', '单元风扇故障', '单元风扇故障（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('127', 'A127', '单元光纤信号弱', '单元光纤信号弱（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('128', 'A128', '单元电容老化', '单元电容老化（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('129', 'A129', '单元电源不平衡', '单元电源不平衡（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('130', 'A130', '单元控制板温度偏高', '单元控制板温度偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('131', 'A131', '单元电流偏高', '单元电流偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('132', 'A132', '单元驱动告警', '单元驱动告警（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('133', 'A133', '单元旁路准备', '单元旁路准备（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('134', 'A134', '单元等待复位', '单元等待复位（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('135', 'A135', '单元版本不一致', '单元版本不一致（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('136', 'A136', '单元自检中', '单元自检中（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('137', 'A137', '单元输入电压偏高', '单元输入电压偏高（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('138', 'A138', '单元输入电压偏低', '单元输入电压偏低（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('139', 'A139', '单元输出电压偏差', '单元输出电压偏差（告警，变频器继续运行）', '在下次停机前处理');
INSERT INTO ALARM VALUES('140', 'A140', '单元散热器脏污', '单元散热器脏污（告警，变频器继续运行）', '在下次停机前处理');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('4001', '1', '输出频率', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出频率');
INSERT INTO COMSIGNAL VALUES('4002', '2', '设定频率', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', '频率给定');
INSERT INTO COMSIGNAL VALUES('4003', '3', '输出电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '6000', '1', '输出电压；标幺值显示的额定值');
INSERT INTO COMSIGNAL VALUES('4004', '4', '输出电流', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.02*0.1', '1', '输出电流');
INSERT INTO COMSIGNAL VALUES('4005', '5', '输入电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '3', '6000', '1', '输入电压');
INSERT INTO COMSIGNAL VALUES('4006', '6', '输入电流', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输入电流');
INSERT INTO COMSIGNAL VALUES('4007', '7', '功率因数', '-100', '1', 'NULL', '100', '-100', '0', 'P00.00', '0', '0', NULL, '0', '输入功率因数');
INSERT INTO COMSIGNAL VALUES('4008', '8', '输出功率', '1', '1', 'kW', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出功率');
INSERT INTO COMSIGNAL VALUES('4009', '9', '变压器温度', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', '变压器温度');
INSERT INTO COMSIGNAL VALUES('4010', '10', '柜内温度', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', '柜内温度');
INSERT INTO COMSIGNAL VALUES('4011', '11', '已旁路单元数', '1', '1', 'NULL', '30', '0', '0', 'P00.00', '0', '0', NULL, '0', '已旁路单元数');
INSERT INTO COMSIGNAL VALUES('4012', '12', '告警有效', '1', '1', 'NULL', '1', '0', '1', 'P03.05', '0', '0', NULL, '0', '告警处理状态（M-12）的位0');
INSERT INTO COMSIGNAL VALUES('4012', '12', '旁路有效', '1', '1', 'NULL', '1', '0', '2', 'P00.09', '1', '0', NULL, '0', '告警处理状态（M-12）的位1');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('4001', '16640', '输出频率', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出频率');
INSERT INTO ETHSIGNAL VALUES('4002', '16641', '设定频率', '100', '1', 'Hz', '12000', '0', '0', 'P00.00', '0', '0', NULL, '0', '频率给定');
INSERT INTO ETHSIGNAL VALUES('4003', '16642', '输出电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '6000', '1', '输出电压；标幺值显示的额定值');
INSERT INTO ETHSIGNAL VALUES('4004', '16643', '输出电流', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.02*0.1', '1', '输出电流');
INSERT INTO ETHSIGNAL VALUES('4005', '16644', '输入电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '3', '6000', '1', '输入电压');
INSERT INTO ETHSIGNAL VALUES('4006', '16645', '输入电流', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输入电流');
INSERT INTO ETHSIGNAL VALUES('4007', '16646', '功率因数', '-100', '1', 'NULL', '100', '-100', '0', 'P00.00', '0', '0', NULL, '0', '输入功率因数');
INSERT INTO ETHSIGNAL VALUES('4008', '16647', '输出功率', '1', '1', 'kW', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出功率');
INSERT INTO ETHSIGNAL VALUES('4009', '16648', '变压器温度', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', '变压器温度');
INSERT INTO ETHSIGNAL VALUES('4010', '16649', '柜内温度', '-10', '1', 'C', '2000', '-400', '0', 'P00.00', '0', '0', NULL, '0', '柜内温度');
INSERT INTO ETHSIGNAL VALUES('4011', '16650', '已旁路单元数', '1', '1', 'NULL', '30', '0', '0', 'P00.00', '0', '0', NULL, '0', '已旁路单元数');
INSERT INTO ETHSIGNAL VALUES('4012', '16651', '告警有效', '1', '1', 'NULL', '1', '0', '1', 'P03.05', '0', '0', NULL, '0', '告警处理状态（M-12）的位0');
INSERT INTO ETHSIGNAL VALUES('4012', '16652', '旁路有效', '1', '1', 'NULL', '1', '0', '2', 'P00.09', '1', '0', NULL, '0', '告警处理状态（M-12）的位1');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', '输出频率', '100', '0', 'Hz', '12000', '0', '0', 'P00.03', '0');
INSERT INTO SDSIGNAL VALUES('2', '输出电流', '10', '2', 'A', '30000', '0', '0', 'P01.02', '10');
INSERT INTO SDSIGNAL VALUES('3', '输出电压', '1', '1', 'V', '11000', '0', '0', 'P01.01', '1');
INSERT INTO SDSIGNAL VALUES('4', '告警字', '1', '0', 'NULL', '65535', '0', '1', 'P03.05', '0');

COMMIT;
