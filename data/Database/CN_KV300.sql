-- KV300 general-purpose frequency converter, Chinese, function-code versions 1.00 and 1.10
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic functions
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P00', '基本功能组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', '速度控制模式', '1', '1', '0', '0', '0', '2', '-', '0:无速度传感器矢量控制
1:V/F控制
2:有速度传感器矢量控制');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', '运行指令通道', '0', '1', '0', '0', '0', '2', '-', '0:键盘
1:端子
2:通讯');
INSERT INTO FUNCODE_100 VALUES('2', '2', 'P00.02', '通讯通道', '0', '1', '0', '0', '0', '1', '-', '0:Modbus RTU
1:以太网');
INSERT INTO FUNCODE_100 VALUES('3', '3', 'P00.03', '最大输出频率', '50.00', '100', '1', '1', 'P00.04', '400.00', 'Hz', 'P00.04~400.00Hz');
INSERT INTO FUNCODE_100 VALUES('4', '4', 'P00.04', '运行频率上限', '50.00', '100', '0', '1', 'P00.05', 'P00.03', 'Hz', 'P00.05~P00.03');
INSERT INTO FUNCODE_100 VALUES('5', '5', 'P00.05', '运行频率下限', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_100 VALUES('6', '6', 'P00.06', 'A频率指令', '0', '1', '0', '0', '0', '5', '-', '0:键盘
1:AI1
2:AI2
3:高速脉冲
4:多段速
5:PID');
INSERT INTO FUNCODE_100 VALUES('7', '7', 'P00.07', '键盘设定频率', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('8', '8', 'P00.08', '加速时间1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('9', '9', 'P00.09', '减速时间1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('10', '10', 'P00.10', '运行方向', '0', '1', '0', '0', '0', '2', '-', '0:正转
1:反转
2:禁止反转');
INSERT INTO FUNCODE_100 VALUES('11', '11', 'P00.11', '载波频率', '4.0', '10', '0', '1', '1.0', '15.0', 'kHz', '1.0~15.0kHz');
INSERT INTO FUNCODE_100 VALUES('12', '12', 'P00.12', '电机参数自学习', '0', '1', '1', '0', '0', '2', '-', '0:无操作
1:旋转自学习
2:静止自学习');
INSERT INTO FUNCODE_100 VALUES('13', '13', 'P00.13', 'AVR功能', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
INSERT INTO FUNCODE_100 VALUES('14', '14', 'P00.14', '功能码恢复', '0', '1', '1', '0', '0', '2', '-', '0:无操作
1:恢复出厂值
2:清除故障记录');
-- P01 Start and stop control
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P01', '起停控制组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('256', '256', 'P01.00', '起动方式', '0', '1', '0', '0', '0', '2', '-', '0:直接起动
1:先直流制动再起动
2:转速跟踪再起动');
INSERT INTO FUNCODE_100 VALUES('257', '257', 'P01.01', '直接起动开始频率', '0.50', '100', '0', '1', '0.00', '50.00', 'Hz', '0.00~50.00Hz');
INSERT INTO FUNCODE_100 VALUES('258', '258', 'P01.02', '起动频率保持时间', '0.0', '10', '0', '1', '0.0', '50.0', 's', '0.0~50.0s');
INSERT INTO FUNCODE_100 VALUES('259', '259', 'P01.03', '起动前制动电流', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0%（额定电流）');
INSERT INTO FUNCODE_100 VALUES('260', '260', 'P01.04', '起动前制动时间', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_100 VALUES('261', '261', 'P01.05', '加减速曲线', '0', '1', '1', '0', '0', '1', '-', '0:直线
1:S曲线');
INSERT INTO FUNCODE_100 VALUES('262', '262', 'P01.06', '停机方式', '0', '1', '0', '0', '0', '1', '-', '0:减速停车
1:自由停车');
INSERT INTO FUNCODE_100 VALUES('263', '263', 'P01.07', '直流制动开始频率', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('264', '264', 'P01.08', '直流制动电流', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0%');
INSERT INTO FUNCODE_100 VALUES('265', '265', 'P01.09', '直流制动时间', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_100 VALUES('266', '266', 'P01.10', '正反转死区时间', '0.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_100 VALUES('267', '267', 'P01.11', '掉电再起动', '0', '1', '0', '0', '0', '1', '-', '0:禁止
1:允许');
INSERT INTO FUNCODE_100 VALUES('268', '268', 'P01.12', '再起动等待时间', '1.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s（P01.11为1时有效）');
-- P02 Motor 1 parameters
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P02', '电机1参数组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('512', '512', 'P02.00', '电机类型', '0', '1', '1', '0', '0', '1', '-', '0:异步电机
1:同步电机');
INSERT INTO FUNCODE_100 VALUES('513', '513', 'P02.01', '电机额定功率', '7.5', '10', '1', '1', '0.1', '3000.0', 'kW', '0.1~3000.0kW');
INSERT INTO FUNCODE_100 VALUES('514', '514', 'P02.02', '电机额定频率', '50.00', '100', '1', '1', '0.01', 'P00.03', 'Hz', '0.01Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('515', '515', 'P02.03', '电机额定转速', '1460', '1', '1', '1', '1', '36000', 'rpm', '1~36000rpm');
INSERT INTO FUNCODE_100 VALUES('516', '516', 'P02.04', '电机额定电压', '380', '1', '1', '1', '0', '1200', 'V', '0~1200V');
INSERT INTO FUNCODE_100 VALUES('517', '517', 'P02.05', '电机额定电流', '15.0', '10', '1', '1', '0.8', '6000.0', 'A', '0.8~6000.0A');
INSERT INTO FUNCODE_100 VALUES('518', '518', 'P02.06', '定子电阻', '0.600', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_100 VALUES('519', '519', 'P02.07', '转子电阻', '0.500', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_100 VALUES('520', '520', 'P02.08', '漏感', '5.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_100 VALUES('521', '521', 'P02.09', '互感', '120.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_100 VALUES('522', '522', 'P02.10', '空载电流', '6.0', '10', '1', '1', '0.1', 'P02.05', 'A', '0.1A~P02.05');
-- P05 Input terminals
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P05', '输入端子组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1280', '1280', 'P05.00', 'S1端子功能', '1', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_100 VALUES('1281', '1281', 'P05.01', 'S2端子功能', '4', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_100 VALUES('1282', '1282', 'P05.02', 'S3端子功能', '7', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_100 VALUES('1283', '1283', 'P05.03', 'S4端子功能', '0', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_100 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_100 VALUES('1284', '1284', 'P05.04', '输入端子极性', '0x0000', '1', '0', '2', '0', '15', '-', 'BIT0:S1
BIT1:S2
BIT2:S3
BIT3:S4
0:正逻辑 1:负逻辑');
INSERT INTO FUNCODE_100 VALUES('1285', '1285', 'P05.05', '输入端子滤波时间', '0.010', '1000', '0', '1', '0.000', '1.000', 's', '0.000~1.000s');
INSERT INTO FUNCODE_100 VALUES('1286', '1286', 'P05.06', 'AI1下限值', '0.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_100 VALUES('1287', '1287', 'P05.07', 'AI1上限值', '10.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_100 VALUES('1288', '1288', 'P05.08', 'AI1下限对应设定', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_100 VALUES('1289', '1289', 'P05.09', 'AI1上限对应设定', '100.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
-- P06 Keypad and display
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P06', '键盘与显示', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1536', '1536', 'P06.00', '用户密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535；0为清除密码');
INSERT INTO FUNCODE_100 VALUES('1537', '1537', 'P06.01', '参数拷贝', '0', '1', '0', '0', '0', '2', '-', '0:无操作
1:上传到键盘
2:从键盘下载');
INSERT INTO FUNCODE_100 VALUES('1538', '1538', 'P06.02', 'QUICK/JOG键功能', '1', '1', '0', '0', '0', '3', '-', '0:无功能
1:点动
2:移位
3:正反转切换');
INSERT INTO FUNCODE_100 VALUES('1539', '1539', 'P06.03', '运行状态显示选择', '0x03FF', '1', '0', '2', '0', '65535', '-', 'BIT0:运行频率
BIT1:设定频率
BIT2:母线电压
BIT3:输出电压
BIT4:输出电流');
INSERT INTO FUNCODE_100 VALUES('1540', '1540', 'P06.04', '逆变模块温度', '0.0', '10', '2', '1', '-20.0', '120.0', 'C', '-20.0~120.0C（只读）');
INSERT INTO FUNCODE_100 VALUES('1541', '1541', 'P06.05', '软件版本', '1.00', '100', '2', '1', '1.00', '655.35', '-', '1.00~655.35（只读）');
-- P07 Fault records
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P07', '故障记录', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1792', '1792', 'P07.00', '当前故障类型', '0', '1', '2', '0', '0', '30', '-', '0:无故障
1:逆变单元U相保护（OUt1）
2:逆变单元V相保护（OUt2）
3:逆变单元W相保护（OUt3）
4:加速过流（OC1）
5:减速过流（OC2）
6:恒速过流（OC3）
7:加速过压（OV1）');
INSERT INTO FUNCODE_100 VALUES('1793', '1793', 'P07.01', '前一次故障类型', '0', '1', '2', '0', '0', '30', '-', '0:无故障
1:逆变单元U相保护（OUt1）
2:逆变单元V相保护（OUt2）
3:逆变单元W相保护（OUt3）
4:加速过流（OC1）
5:减速过流（OC2）
6:恒速过流（OC3）
7:加速过压（OV1）');
INSERT INTO FUNCODE_100 VALUES('1794', '1794', 'P07.02', '前两次故障类型', '0', '1', '2', '0', '0', '30', '-', '0:无故障
1:逆变单元U相保护（OUt1）
2:逆变单元V相保护（OUt2）
3:逆变单元W相保护（OUt3）
4:加速过流（OC1）
5:减速过流（OC2）
6:恒速过流（OC3）
7:加速过压（OV1）');
INSERT INTO FUNCODE_100 VALUES('1795', '1795', 'P07.03', '当前故障时运行频率', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', '只读');
INSERT INTO FUNCODE_100 VALUES('1796', '1796', 'P07.04', '当前故障时输出电流', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', '只读');
INSERT INTO FUNCODE_100 VALUES('1797', '1797', 'P07.05', '当前故障时母线电压', '0.0', '10', '2', '1', '0.0', '6553.5', 'V', '只读');
INSERT INTO FUNCODE_100 VALUES('1798', '1798', 'P07.06', '当前故障时最高温度', '0.0', '10', '2', '1', '0.0', '6553.5', 'C', '只读');
INSERT INTO FUNCODE_100 VALUES('1799', '1799', 'P07.07', '当前故障时输入端子状态', '0x0000', '1', '2', '2', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_100 VALUES('1800', '1800', 'P07.08', '当前故障时输出端子状态', '0x0000', '1', '2', '2', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_100 VALUES('1801', '1801', 'P07.09', '当前故障时运行时间', '0', '1', '2', '1', '0', '65535', 'h', '只读');
-- P14 Serial communication
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P14', '串行通讯', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('3584', '3584', 'P14.00', '本机通讯地址', '1', '1', '0', '1', '1', '247', '-', '1~247；0为广播地址');
INSERT INTO FUNCODE_100 VALUES('3585', '3585', 'P14.01', '通讯波特率', '4', '1', '0', '0', '0', '6', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS
6:57600BPS');
INSERT INTO FUNCODE_100 VALUES('3586', '3586', 'P14.02', '数据位校验', '1', '1', '0', '0', '0', '2', '-', '0:无校验（N,8,1）
1:偶校验（E,8,1）
2:奇校验（O,8,1）');
INSERT INTO FUNCODE_100 VALUES('3587', '3587', 'P14.03', '通讯应答延时', '5', '1', '0', '1', '0', '200', 'ms', '0~200ms');
INSERT INTO FUNCODE_100 VALUES('3588', '3588', 'P14.04', '通讯超时故障时间', '0.0', '10', '0', '1', '0.0', '60.0', 's', '0.0（无效）~60.0s');
INSERT INTO FUNCODE_100 VALUES('3589', '3589', 'P14.05', '传输故障处理', '0', '1', '0', '0', '0', '3', '-', '0:告警并自由停车
1:不告警并继续运行
2:不告警并按停机方式停机');
-- P99 Factory parameters
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P99', '厂家参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('25344', '25344', 'P99.00', '厂家密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('25345', '25345', 'P99.01', '变频器额定功率', '机型确定', '10', '1', '1', '0.4', '3000.0', 'kW', '0.4~3000.0kW；由机型确定');
INSERT INTO FUNCODE_100 VALUES('25346', '25346', 'P99.02', '电流校正系数', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_100 VALUES('25347', '25347', 'P99.03', '电压校正系数', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_100 VALUES('25348', '25348', 'P99.04', '死区补偿', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_100 VALUES('通讯参数: 控制与给定寄存器', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('8192', '8192', 'P00.00', '通讯控制命令', '0', '1', '0', '0', '0', '7', '-', '0:无命令
1:正转运行
2:反转运行
3:正转点动
4:反转点动
5:停机
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_100 VALUES('8193', '8193', 'P00.01', '通讯设定频率', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_100 VALUES('8194', '8194', 'P00.02', 'PID给定', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_100 VALUES('8195', '8195', 'P00.03', '转矩设定值', '0.0', '-10', '0', '1', '-300.0', '300.0', '%', '-300.0%~300.0%（电机额定电流）');
INSERT INTO FUNCODE_100 VALUES('12302', '12302', 'P00.04', '变频器机型代码', '0x0300', '1', '2', '2', '0', '65535', '-', '变频器上报的机型代码（只读）');

CREATE  TABLE  FUNCODE_110(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic functions
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P00', '基本功能组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('0', '0', 'P00.00', '速度控制模式', '1', '1', '0', '0', '0', '2', '-', '0:无速度传感器矢量控制
1:V/F控制
2:有速度传感器矢量控制');
INSERT INTO FUNCODE_110 VALUES('1', '1', 'P00.01', '运行指令通道', '0', '1', '0', '0', '0', '2', '-', '0:键盘
1:端子
2:通讯');
INSERT INTO FUNCODE_110 VALUES('2', '2', 'P00.02', '通讯通道', '0', '1', '0', '0', '0', '1', '-', '0:Modbus RTU
1:以太网');
INSERT INTO FUNCODE_110 VALUES('3', '3', 'P00.03', '最大输出频率', '50.00', '100', '1', '1', 'P00.04', '400.00', 'Hz', 'P00.04~400.00Hz');
INSERT INTO FUNCODE_110 VALUES('4', '4', 'P00.04', '运行频率上限', '50.00', '100', '0', '1', 'P00.05', 'P00.03', 'Hz', 'P00.05~P00.03');
INSERT INTO FUNCODE_110 VALUES('5', '5', 'P00.05', '运行频率下限', '0.00', '100', '0', '1', '0.00', 'P00.04', 'Hz', '0.00Hz~P00.04');
INSERT INTO FUNCODE_110 VALUES('6', '6', 'P00.06', 'A频率指令', '0', '1', '0', '0', '0', '5', '-', '0:键盘
1:AI1
2:AI2
3:高速脉冲
4:多段速
5:PID');
INSERT INTO FUNCODE_110 VALUES('7', '7', 'P00.07', '键盘设定频率', '50.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('8', '8', 'P00.08', '加速时间1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_110 VALUES('9', '9', 'P00.09', '减速时间1', '10.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_110 VALUES('10', '10', 'P00.10', '运行方向', '0', '1', '0', '0', '0', '2', '-', '0:正转
1:反转
2:禁止反转');
INSERT INTO FUNCODE_110 VALUES('11', '11', 'P00.11', '载波频率', '4.0', '10', '0', '1', '1.0', '15.0', 'kHz', '1.0~15.0kHz');
INSERT INTO FUNCODE_110 VALUES('12', '12', 'P00.12', '电机参数自学习', '0', '1', '1', '0', '0', '2', '-', '0:无操作
1:旋转自学习
2:静止自学习');
INSERT INTO FUNCODE_110 VALUES('13', '13', 'P00.13', 'AVR功能', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
INSERT INTO FUNCODE_110 VALUES('14', '14', 'P00.14', '功能码恢复', '0', '1', '1', '0', '0', '2', '-', '0:无操作
1:恢复出厂值
2:清除故障记录');
INSERT INTO FUNCODE_110 VALUES('15', '15', 'P00.15', '加减速时间单位', '1', '1', '1', '0', '0', '2', '-', '0:1s
1:0.1s
2:0.01s');
-- P01 Start and stop control
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P01', '起停控制组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('256', '256', 'P01.00', '起动方式', '0', '1', '0', '0', '0', '2', '-', '0:直接起动
1:先直流制动再起动
2:转速跟踪再起动');
INSERT INTO FUNCODE_110 VALUES('257', '257', 'P01.01', '直接起动开始频率', '0.50', '100', '0', '1', '0.00', '50.00', 'Hz', '0.00~50.00Hz');
INSERT INTO FUNCODE_110 VALUES('258', '258', 'P01.02', '起动频率保持时间', '0.0', '10', '0', '1', '0.0', '50.0', 's', '0.0~50.0s');
INSERT INTO FUNCODE_110 VALUES('259', '259', 'P01.03', '起动前制动电流', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0%（额定电流）');
INSERT INTO FUNCODE_110 VALUES('260', '260', 'P01.04', '起动前制动时间', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_110 VALUES('261', '261', 'P01.05', '加减速曲线', '0', '1', '1', '0', '0', '1', '-', '0:直线
1:S曲线');
INSERT INTO FUNCODE_110 VALUES('262', '262', 'P01.06', '停机方式', '0', '1', '0', '0', '0', '1', '-', '0:减速停车
1:自由停车');
INSERT INTO FUNCODE_110 VALUES('263', '263', 'P01.07', '直流制动开始频率', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('264', '264', 'P01.08', '直流制动电流', '0.0', '10', '0', '1', '0.0', '100.0', '%', '0.0~100.0%');
INSERT INTO FUNCODE_110 VALUES('265', '265', 'P01.09', '直流制动时间', '0.00', '100', '0', '1', '0.00', '50.00', 's', '0.00~50.00s');
INSERT INTO FUNCODE_110 VALUES('266', '266', 'P01.10', '正反转死区时间', '0.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s');
INSERT INTO FUNCODE_110 VALUES('267', '267', 'P01.11', '掉电再起动', '0', '1', '0', '0', '0', '1', '-', '0:禁止
1:允许');
INSERT INTO FUNCODE_110 VALUES('268', '268', 'P01.12', '再起动等待时间', '1.0', '10', '0', '1', '0.0', '3600.0', 's', '0.0~3600.0s（P01.11为1时有效）');
INSERT INTO FUNCODE_110 VALUES('269', '269', 'P01.13', '停机速度延时时间', '0.50', '100', '0', '1', '0.00', '100.00', 's', '0.00~100.00s');
-- P02 Motor 1 parameters
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P02', '电机1参数组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('512', '512', 'P02.00', '电机类型', '0', '1', '1', '0', '0', '1', '-', '0:异步电机
1:同步电机');
INSERT INTO FUNCODE_110 VALUES('513', '513', 'P02.01', '电机额定功率', '7.5', '10', '1', '1', '0.1', '3000.0', 'kW', '0.1~3000.0kW');
INSERT INTO FUNCODE_110 VALUES('514', '514', 'P02.02', '电机额定频率', '50.00', '100', '1', '1', '0.01', 'P00.03', 'Hz', '0.01Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('515', '515', 'P02.03', '电机额定转速', '1460', '1', '1', '1', '1', '36000', 'rpm', '1~36000rpm');
INSERT INTO FUNCODE_110 VALUES('516', '516', 'P02.04', '电机额定电压', '380', '1', '1', '1', '0', '1200', 'V', '0~1200V');
INSERT INTO FUNCODE_110 VALUES('517', '517', 'P02.05', '电机额定电流', '15.0', '10', '1', '1', '0.8', '6000.0', 'A', '0.8~6000.0A');
INSERT INTO FUNCODE_110 VALUES('518', '518', 'P02.06', '定子电阻', '0.600', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_110 VALUES('519', '519', 'P02.07', '转子电阻', '0.500', '1000', '1', '1', '0.001', '65.535', 'Ohm', '0.001~65.535Ohm');
INSERT INTO FUNCODE_110 VALUES('520', '520', 'P02.08', '漏感', '5.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_110 VALUES('521', '521', 'P02.09', '互感', '120.0', '10', '1', '1', '0.1', '6553.5', 'mH', '0.1~6553.5mH');
INSERT INTO FUNCODE_110 VALUES('522', '522', 'P02.10', '空载电流', '6.0', '10', '1', '1', '0.1', 'P02.05', 'A', '0.1A~P02.05');
-- P05 Input terminals
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P05', '输入端子组', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('1280', '1280', 'P05.00', 'S1端子功能', '1', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_110 VALUES('1281', '1281', 'P05.01', 'S2端子功能', '4', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_110 VALUES('1282', '1282', 'P05.02', 'S3端子功能', '7', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_110 VALUES('1283', '1283', 'P05.03', 'S4端子功能', '0', '1', '0', '0', '0', '12', '-', '0:无功能
1:正转运行
2:反转运行
3:三线式运行控制
4:正转点动
5:反转点动
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_110 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '8:运行暂停
9:外部故障输入
10:多段速端子1
11:多段速端子2/
（二进制权重2）
12:加减速时间选择');
INSERT INTO FUNCODE_110 VALUES('1284', '1284', 'P05.04', '输入端子极性', '0x0000', '1', '0', '2', '0', '15', '-', 'BIT0:S1
BIT1:S2
BIT2:S3
BIT3:S4
0:正逻辑 1:负逻辑');
INSERT INTO FUNCODE_110 VALUES('1285', '1285', 'P05.05', '输入端子滤波时间', '0.010', '1000', '0', '1', '0.000', '1.000', 's', '0.000~1.000s');
INSERT INTO FUNCODE_110 VALUES('1286', '1286', 'P05.06', 'AI1下限值', '0.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_110 VALUES('1287', '1287', 'P05.07', 'AI1上限值', '10.00', '100', '0', '1', '0.00', '10.00', 'V', '0.00V~10.00V');
INSERT INTO FUNCODE_110 VALUES('1288', '1288', 'P05.08', 'AI1下限对应设定', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_110 VALUES('1289', '1289', 'P05.09', 'AI1上限对应设定', '100.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
-- P06 Keypad and display
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P06', '键盘与显示', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('1536', '1536', 'P06.00', '用户密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535；0为清除密码');
INSERT INTO FUNCODE_110 VALUES('1537', '1537', 'P06.01', '参数拷贝', '0', '1', '0', '0', '0', '2', '-', '0:无操作
1:上传到键盘
2:从键盘下载');
INSERT INTO FUNCODE_110 VALUES('1538', '1538', 'P06.02', 'QUICK/JOG键功能', '1', '1', '0', '0', '0', '3', '-', '0:无功能
1:点动
2:移位
3:正反转切换');
INSERT INTO FUNCODE_110 VALUES('1539', '1539', 'P06.03', '运行状态显示选择', '0x03FF', '1', '0', '2', '0', '65535', '-', 'BIT0:运行频率
BIT1:设定频率
BIT2:母线电压
BIT3:输出电压
BIT4:输出电流');
INSERT INTO FUNCODE_110 VALUES('1540', '1540', 'P06.04', '逆变模块温度', '0.0', '10', '2', '1', '-20.0', '120.0', 'C', '-20.0~120.0C（只读）');
INSERT INTO FUNCODE_110 VALUES('1541', '1541', 'P06.05', '软件版本', '1.00', '100', '2', '1', '1.00', '655.35', '-', '1.00~655.35（只读）');
-- P07 Fault records
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P07', '故障记录', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('1792', '1792', 'P07.00', '当前故障类型', '0', '1', '2', '0', '0', '30', '-', '0:无故障
1:逆变单元U相保护（OUt1）
2:逆变单元V相保护（OUt2）
3:逆变单元W相保护（OUt3）
4:加速过流（OC1）
5:减速过流（OC2）
6:恒速过流（OC3）
7:加速过压（OV1）');
INSERT INTO FUNCODE_110 VALUES('1793', '1793', 'P07.01', '前一次故障类型', '0', '1', '2', '0', '0', '30', '-', '0:无故障
1:逆变单元U相保护（OUt1）
2:逆变单元V相保护（OUt2）
3:逆变单元W相保护（OUt3）
4:加速过流（OC1）
5:减速过流（OC2）
6:恒速过流（OC3）
7:加速过压（OV1）');
INSERT INTO FUNCODE_110 VALUES('1794', '1794', 'P07.02', '前两次故障类型', '0', '1', '2', '0', '0', '30', '-', '0:无故障
1:逆变单元U相保护（OUt1）
2:逆变单元V相保护（OUt2）
3:逆变单元W相保护（OUt3）
4:加速过流（OC1）
5:减速过流（OC2）
6:恒速过流（OC3）
7:加速过压（OV1）');
INSERT INTO FUNCODE_110 VALUES('1795', '1795', 'P07.03', '当前故障时运行频率', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', '只读');
INSERT INTO FUNCODE_110 VALUES('1796', '1796', 'P07.04', '当前故障时输出电流', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', '只读');
INSERT INTO FUNCODE_110 VALUES('1797', '1797', 'P07.05', '当前故障时母线电压', '0.0', '10', '2', '1', '0.0', '6553.5', 'V', '只读');
INSERT INTO FUNCODE_110 VALUES('1798', '1798', 'P07.06', '当前故障时最高温度', '0.0', '10', '2', '1', '0.0', '6553.5', 'C', '只读');
INSERT INTO FUNCODE_110 VALUES('1799', '1799', 'P07.07', '当前故障时输入端子状态', '0x0000', '1', '2', '2', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_110 VALUES('1800', '1800', 'P07.08', '当前故障时输出端子状态', '0x0000', '1', '2', '2', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_110 VALUES('1801', '1801', 'P07.09', '当前故障时运行时间', '0', '1', '2', '1', '0', '65535', 'h', '只读');
-- P14 Serial communication
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P14', '串行通讯', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('3584', '3584', 'P14.00', '本机通讯地址', '1', '1', '0', '1', '1', '247', '-', '1~247；0为广播地址');
INSERT INTO FUNCODE_110 VALUES('3585', '3585', 'P14.01', '通讯波特率', '4', '1', '0', '0', '0', '6', '-', '0:1200BPS
1:2400BPS
2:4800BPS
3:9600BPS
4:19200BPS
5:38400BPS
6:57600BPS');
INSERT INTO FUNCODE_110 VALUES('3586', '3586', 'P14.02', '数据位校验', '1', '1', '0', '0', '0', '2', '-', '0:无校验（N,8,1）
1:偶校验（E,8,1）
2:奇校验（O,8,1）');
INSERT INTO FUNCODE_110 VALUES('3587', '3587', 'P14.03', '通讯应答延时', '5', '1', '0', '1', '0', '200', 'ms', '0~200ms');
INSERT INTO FUNCODE_110 VALUES('3588', '3588', 'P14.04', '通讯超时故障时间', '0.0', '10', '0', '1', '0.0', '60.0', 's', '0.0（无效）~60.0s');
INSERT INTO FUNCODE_110 VALUES('3589', '3589', 'P14.05', '传输故障处理', '0', '1', '0', '0', '0', '3', '-', '0:告警并自由停车
1:不告警并继续运行
2:不告警并按停机方式停机');
INSERT INTO FUNCODE_110 VALUES('3590', '3590', 'P14.06', '通讯处理动作', '0x0000', '1', '0', '2', '0', '3', '-', 'BIT0:写入不应答
BIT1:给定单位0.01Hz');
-- P99 Factory parameters
INSERT INTO FUNCODE_110 VALUES('功能码组', 'P99', '厂家参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('25344', '25344', 'P99.00', '厂家密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_110 VALUES('25345', '25345', 'P99.01', '变频器额定功率', '机型确定', '10', '1', '1', '0.4', '3000.0', 'kW', '0.4~3000.0kW；由机型确定');
INSERT INTO FUNCODE_110 VALUES('25346', '25346', 'P99.02', '电流校正系数', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_110 VALUES('25347', '25347', 'P99.03', '电压校正系数', '1.000', '1000', '0', '1', '0.500', '1.500', '-', '0.500~1.500');
INSERT INTO FUNCODE_110 VALUES('25348', '25348', 'P99.04', '死区补偿', '1', '1', '0', '0', '0', '1', '-', '0:无效
1:有效');
-- registers found by address, outside the numbered groups
INSERT INTO FUNCODE_110 VALUES('通讯参数: 控制与给定寄存器', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_110 VALUES('8192', '8192', 'P00.00', '通讯控制命令', '0', '1', '0', '0', '0', '7', '-', '0:无命令
1:正转运行
2:反转运行
3:正转点动
4:反转点动
5:停机
6:自由停车
7:故障复位');
INSERT INTO FUNCODE_110 VALUES('8193', '8193', 'P00.01', '通讯设定频率', '0.00', '100', '0', '1', '0.00', 'P00.03', 'Hz', '0.00Hz~P00.03');
INSERT INTO FUNCODE_110 VALUES('8194', '8194', 'P00.02', 'PID给定', '0.0', '-10', '0', '1', '-100.0', '100.0', '%', '-100.0%~100.0%');
INSERT INTO FUNCODE_110 VALUES('8195', '8195', 'P00.03', '转矩设定值', '0.0', '-10', '0', '1', '-300.0', '300.0', '%', '-300.0%~300.0%（电机额定电流）');
INSERT INTO FUNCODE_110 VALUES('12302', '12302', 'P00.04', '变频器机型代码', '0x0300', '1', '2', '2', '0', '65535', '-', '变频器上报的机型代码（只读）');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '12288', '12288', 'd-00', '运行状态', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('1', '12289', '12289', 'd-01', '设定频率', '100', '66', '11', '1');
INSERT INTO STATUS VALUES('2', '12290', '12290', 'd-02', '运行频率', '100', '66', '11', '1');
INSERT INTO STATUS VALUES('3', '12291', '12291', 'd-03', '输出电压', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('4', '12292', '12292', 'd-04', '输出电流', '10', '66', '11', '1');
INSERT INTO STATUS VALUES('5', '12293', '12293', 'd-05', '母线电压', '10', '66', '11', '1');
INSERT INTO STATUS VALUES('6', '12294', '12294', 'd-06', '输出转矩', '-10', '77', '22', '0');
INSERT INTO STATUS VALUES('7', '12295', '12295', 'd-07', '旋转速度', '1', '77', '22', '0');
INSERT INTO STATUS VALUES('8', '12296', '12296', 'd-08', '输出功率', '-10', '77', '22', '1');
INSERT INTO STATUS VALUES('9', '12297', '12297', 'd-09', '输入端子状态', '1', '55', '33', '0');
INSERT INTO STATUS VALUES('10', '12298', '12298', 'd-10', '输出端子状态', '1', '55', '33', '0');
INSERT INTO STATUS VALUES('11', '12299', '12299', 'd-11', 'AI1输入值', '100', '55', '33', '0');
INSERT INTO STATUS VALUES('12', '12300', '12300', 'd-12', '逆变模块温度', '-10', '33', '44', '1');
INSERT INTO STATUS VALUES('13', '12301', '12301', 'd-13', '累计运行时间', '1', '33', '44', '0');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'OUt1', '逆变单元U相保护', '加速太快；IGBT模块损坏；干扰', '增大加速时间；寻求技术支持');
INSERT INTO ALARM VALUES('2', 'OUt2', '逆变单元V相保护', '加速太快；IGBT模块损坏；干扰', '增大加速时间；寻求技术支持');
INSERT INTO ALARM VALUES('3', 'OUt3', '逆变单元W相保护', '加速太快；IGBT模块损坏；干扰', '增大加速时间；寻求技术支持');
INSERT INTO ALARM VALUES('4', 'OC1', '加速过流', '加速太快；电网电压偏低；变频器功率偏小', '增大加速时间；检查输入电源；选用功率更大的变频器');
INSERT INTO ALARM VALUES('5', 'OC2', '减速过流', '减速太快；负载惯量过大', '增大减速时间；加装制动单元');
INSERT INTO ALARM VALUES('6', 'OC3', '恒速过流', '负载突变；电网电压偏低', '检查负载；检查输入电源');
INSERT INTO ALARM VALUES('7', 'OV1', '加速过压', '输入电压异常；对旋转中的电机再起动', '检查输入电源；避免停机后再起动');
INSERT INTO ALARM VALUES('8', 'OV2', '减速过压', '减速太快；负载惯量过大', '增大减速时间；加装制动单元');
INSERT INTO ALARM VALUES('9', 'OV3', '恒速过压', '输入电压异常变化', '加装输入电抗器');
INSERT INTO ALARM VALUES('10', 'UV', '母线欠压', '电网电压偏低', '检查电网输入电源');
INSERT INTO ALARM VALUES('11', 'OL1', '电机过载', '电网电压偏低；电机额定电流设置不正确；电机堵转，或电机长时间低速运行', '检查电网电压；重新设置电机额定电流；检查负载；选用强制冷却电机');
INSERT INTO ALARM VALUES('12', 'OL2', '变频器过载', '加速太快；对旋转中的电机再起动；负载过大', '增大加速时间；避免停机后再起动；选用功率更大的变频器');
INSERT INTO ALARM VALUES('13', 'SPI', '输入侧缺相', '输入R、S、T缺相或波动', '检查输入电源；检查接线');
INSERT INTO ALARM VALUES('14', 'SPO', '输出侧缺相', 'U、V、W缺相输出（或负载三相严重不对称）', '检查输出接线；检查电机和电缆');
INSERT INTO ALARM VALUES('15', 'OH1', '整流模块过热', '风道堵塞或风扇损坏；环境温度过高', '疏通风道或更换风扇；降低环境温度');
INSERT INTO ALARM VALUES('16', 'OH2', '逆变模块过热', '风道堵塞或风扇损坏；环境温度过高', '疏通风道或更换风扇；降低环境温度');
INSERT INTO ALARM VALUES('17', 'EF', '外部故障', 'SI外部故障输入端子动作', '检查外部设备输入');
INSERT INTO ALARM VALUES('18', 'CE', '通讯错误', '波特率设置错误；通讯线路故障；通讯地址错误', '设置合适的波特率；检查接线；设置正确的地址');
INSERT INTO ALARM VALUES('19', 'ItE', '电流检测故障', '控制板插接件接触不良；霍尔器件损坏', '检查插接件并重新插好；更换霍尔器件');
INSERT INTO ALARM VALUES('20', 'tE', '电机自学习故障', '电机容量与变频器不匹配；电机参数设置不正确', '更换变频器型号；按铭牌设定电机额定参数');
INSERT INTO ALARM VALUES('21', 'EEP', 'EEPROM操作故障', '控制参数读写错误；EEPROM损坏', '按STOP/RST键复位；寻求技术支持');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('12289', '1', '设定频率', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', '频率给定');
INSERT INTO COMSIGNAL VALUES('12290', '2', '运行频率', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', '变频器输出频率');
INSERT INTO COMSIGNAL VALUES('12291', '3', '输出电压', '1', '1', 'V', '1200', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出电压');
INSERT INTO COMSIGNAL VALUES('12292', '4', '输出电流', '10', '1', 'A', '60000', '0', '0', 'P00.00', '0', '2', 'P02.05*0.1', '1', '输出电流；换算时为电机额定电流的标幺值');
INSERT INTO COMSIGNAL VALUES('12293', '5', '母线电压', '10', '1', 'V', '10000', '0', '0', 'P00.00', '0', '1', '537.4', '1', '直流母线电压；标幺值显示的额定值');
INSERT INTO COMSIGNAL VALUES('12294', '6', '输出转矩', '-10', '1', '%', '3000', '-3000', '0', 'P00.00', '0', '0', NULL, '0', '输出转矩（额定转矩的百分比）');
INSERT INTO COMSIGNAL VALUES('12295', '7', '旋转速度', '1', '1', 'rpm', '36000', '0', '0', 'P00.00', '0', '2', 'P02.03 P02.02*0.01', '0', '电机转速');
INSERT INTO COMSIGNAL VALUES('12296', '8', '输出功率', '-10', '1', 'kW', '30000', '-30000', '0', 'P00.00', '0', '0', NULL, '0', '输出功率');
INSERT INTO COMSIGNAL VALUES('12297', '9', 'S1端子', '1', '1', 'NULL', '1', '0', '1', 'P05.00', '0', '0', NULL, '0', '输入端子S1（d-09的位0）');
INSERT INTO COMSIGNAL VALUES('12297', '9', 'S2端子', '1', '1', 'NULL', '1', '0', '1', 'P05.01', '1', '0', NULL, '0', '输入端子S2（d-09的位1）');
INSERT INTO COMSIGNAL VALUES('12297', '9', 'S3端子', '1', '1', 'NULL', '1', '0', '1', 'P05.02', '2', '0', NULL, '0', '输入端子S3（d-09的位2）');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('12289', '12832', '设定频率', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', '频率给定');
INSERT INTO ETHSIGNAL VALUES('12290', '12833', '运行频率', '100', '1', 'Hz', '40000', '0', '0', 'P00.00', '0', '0', NULL, '0', '变频器输出频率');
INSERT INTO ETHSIGNAL VALUES('12291', '12834', '输出电压', '1', '1', 'V', '1200', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出电压');
INSERT INTO ETHSIGNAL VALUES('12292', '12835', '输出电流', '10', '1', 'A', '60000', '0', '0', 'P00.00', '0', '2', 'P02.05*0.1', '1', '输出电流；换算时为电机额定电流的标幺值');
INSERT INTO ETHSIGNAL VALUES('12293', '12836', '母线电压', '10', '1', 'V', '10000', '0', '0', 'P00.00', '0', '1', '537.4', '1', '直流母线电压；标幺值显示的额定值');
INSERT INTO ETHSIGNAL VALUES('12294', '12837', '输出转矩', '-10', '1', '%', '3000', '-3000', '0', 'P00.00', '0', '0', NULL, '0', '输出转矩（额定转矩的百分比）');
INSERT INTO ETHSIGNAL VALUES('12295', '12838', '旋转速度', '1', '1', 'rpm', '36000', '0', '0', 'P00.00', '0', '2', 'P02.03 P02.02*0.01', '0', '电机转速');
INSERT INTO ETHSIGNAL VALUES('12296', '12839', '输出功率', '-10', '1', 'kW', '30000', '-30000', '0', 'P00.00', '0', '0', NULL, '0', '输出功率');
INSERT INTO ETHSIGNAL VALUES('12297', '12840', 'S1端子', '1', '1', 'NULL', '1', '0', '1', 'P05.00', '0', '0', NULL, '0', '输入端子S1（d-09的位0）');
INSERT INTO ETHSIGNAL VALUES('12297', '12841', 'S2端子', '1', '1', 'NULL', '1', '0', '1', 'P05.01', '1', '0', NULL, '0', '输入端子S2（d-09的位1）');
INSERT INTO ETHSIGNAL VALUES('12297', '12842', 'S3端子', '1', '1', 'NULL', '1', '0', '1', 'P05.02', '2', '0', NULL, '0', '输入端子S3（d-09的位2）');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', '运行频率', '100', '0', 'Hz', '40000', '0', '0', 'P00.03', '0');
INSERT INTO SDSIGNAL VALUES('2', '输出电流', '10', '2', 'A', '60000', '0', '0', 'P02.05', '10');
INSERT INTO SDSIGNAL VALUES('3', '母线电压', '10', '1', 'V', '10000', '0', '0', 'P00.00', '10');
INSERT INTO SDSIGNAL VALUES('4', '输出转矩', '-10', '0', '%', '3000', '-3000', '0', 'P00.00', '0');
INSERT INTO SDSIGNAL VALUES('5', '输入端子状态', '1', '0', 'NULL', '65535', '0', '1', 'P05.04', '0');

COMMIT;
