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
INSERT INTO ALARM VALUES('11', 'E011', '单元IGBT故障', '单元IGBT过流或驱动故障', '旁路该单元；更换单元');
INSERT INTO ALARM VALUES('/', NULL, NULL, '，或驱动板故障', '；检查功率单元驱动板');
INSERT INTO ALARM VALUES('12', 'E012', '单元旁路失败', '旁路接触器未闭合', '检查旁路接触器及其电源');
INSERT INTO ALARM VALUES('13', 'E013', '控制电源掉电', '控制电源丢失', '检查UPS和控制电源');
INSERT INTO ALARM VALUES('14', 'E014', '柜门打开', '高压带电时打开了柜门', '关好柜门；检查门开关');
INSERT INTO ALARM VALUES('15', 'E015', '通讯故障', '超时时间内未收到上位控制器数据', '检查通讯线缆和设置');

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
