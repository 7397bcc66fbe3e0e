-- uMPX power-unit drive, Chinese, function-code versions 1.00 and 1.01
-- Built into the program folder's Database/ as a .kxdb file (sqlite3). Every value is text, as the
-- converter stores it; the readers take the cells by column position.
BEGIN TRANSACTION;
CREATE  TABLE  FUNCODE_100(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic settings
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P00', '基本设置', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('0', '0', 'P00.00', '运行指令来源', '0', '1', '0', '0', '0', '2', '-', '0:键盘
1:端子
2:通讯');
INSERT INTO FUNCODE_100 VALUES('1', '1', 'P00.01', '速度给定来源', '0', '1', '0', '0', '0', '2', '-', '0:数字
1:模拟量
2:通讯');
INSERT INTO FUNCODE_100 VALUES('2', '2', 'P00.02', '最大频率', '50.00', '100', '1', '1', '10.00', '100.00', 'Hz', '10.00~100.00Hz');
INSERT INTO FUNCODE_100 VALUES('3', '3', 'P00.03', '数字速度给定', '50.00', '100', '0', '1', '0.00', 'P00.02', 'Hz', '0.00Hz~P00.02');
INSERT INTO FUNCODE_100 VALUES('4', '4', 'P00.04', '加速时间', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_100 VALUES('5', '5', 'P00.05', '减速时间', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_100 VALUES('6', '6', 'P00.06', '停机方式', '0', '1', '0', '0', '0', '1', '-', '0:斜坡停车
1:自由停车');
-- P01 Motor
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P01', '电机', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('256', '256', 'P01.00', '电机额定电压', '3300', '1', '1', '1', '1000', '11000', 'V', '1000~11000V');
INSERT INTO FUNCODE_100 VALUES('257', '257', 'P01.01', '电机额定电流', '200.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_100 VALUES('258', '258', 'P01.02', '电机额定频率', '50.00', '100', '1', '1', '10.00', 'P00.02', 'Hz', '10.00Hz~P00.02');
INSERT INTO FUNCODE_100 VALUES('259', '259', 'P01.03', '电机额定转速', '1480', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
-- P02 Power units
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P02', '功率单元', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('512', '512', 'P02.00', '每相单元数', '4', '1', '1', '1', '1', '9', '-', '1~9');
INSERT INTO FUNCODE_100 VALUES('513', '513', 'P02.01', '单元直流额定电压', '900', '1', '1', '1', '600', '1200', 'V', '600~1200V');
INSERT INTO FUNCODE_100 VALUES('514', '514', 'P02.02', '单元故障处理', '1', '1', '0', '0', '0', '1', '-', '0:跳闸
1:旁路并继续运行');
INSERT INTO FUNCODE_100 VALUES('515', '515', 'P02.03', '单元风扇控制', '0', '1', '0', '0', '0', '1', '-', '0:常开
1:运行时开');
-- P04 Protection
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P04', '保护参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('1024', '1024', 'P04.00', '过流点', '160.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0%');
INSERT INTO FUNCODE_100 VALUES('1025', '1025', 'P04.01', '电机过载时间常数', '10.0', '10', '0', '1', '1.0', '60.0', 'min', '1.0~60.0min');
INSERT INTO FUNCODE_100 VALUES('1026', '1026', 'P04.02', '告警继电器功能', '0x0003', '1', '0', '2', '0', '65535', '-', 'BIT0:单元告警
BIT1:过载告警
BIT2:风扇告警');
INSERT INTO FUNCODE_100 VALUES('1027', '1027', 'P04.03', '故障后自动重启', '0', '1', '0', '1', '0', '5', '-', '0（关闭）~5次');
INSERT INTO FUNCODE_100 VALUES('1028', '1028', 'P04.04', '用户密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535；0为清除密码');
-- P09 Fault records
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P09', '故障记录', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('2304', '2304', 'P09.00', '故障代码', '0', '1', '2', '1', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_100 VALUES('2305', '2305', 'P09.01', '故障时频率', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', '只读');
INSERT INTO FUNCODE_100 VALUES('2306', '2306', 'P09.02', '故障时电流', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', '只读');
INSERT INTO FUNCODE_100 VALUES('2307', '2307', 'P09.03', '故障时输出电压', '0', '1', '2', '1', '0', '65535', 'V', '只读');
INSERT INTO FUNCODE_100 VALUES('2308', '2308', 'P09.04', '故障单元', '0', '1', '2', '1', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_100 VALUES('2309', '2309', 'P09.05', '故障日期', '0', '1', '2', '1', '0', '65535', '-', '只读');
-- P99 Factory parameters
INSERT INTO FUNCODE_100 VALUES('功能码组', 'P99', '厂家参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('25344', '25344', 'P99.00', '厂家密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_100 VALUES('25345', '25345', 'P99.01', '电流传感器变比', '机型确定', '1', '1', '1', '100', '5000', '-', '100~5000；由机型确定');
INSERT INTO FUNCODE_100 VALUES('25346', '25346', 'P99.02', '电压传感器变比', '1000', '1', '1', '1', '100', '5000', '-', '100~5000');
INSERT INTO FUNCODE_100 VALUES('通讯参数: 命令与状态寄存器', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_100 VALUES('8192', '8192', 'P00.00', '控制命令', '0', '1', '0', '0', '0', '7', '-', '0:无命令
1:运行
5:停机
7:故障复位');
INSERT INTO FUNCODE_100 VALUES('12312', '12312', 'P00.01', '变频器机型代码', '0', '1', '2', '1', '0', '65535', '-', '变频器上报的机型代码（只读）');
INSERT INTO FUNCODE_100 VALUES('12304', '12304', 'P00.02', '故障字1', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第1字（只读）');
INSERT INTO FUNCODE_100 VALUES('12305', '12305', 'P00.03', '故障字2', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第2字（只读）');
INSERT INTO FUNCODE_100 VALUES('12306', '12306', 'P00.04', '故障字3', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第3字（只读）');
INSERT INTO FUNCODE_100 VALUES('12307', '12307', 'P00.05', '故障字4', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第4字（只读）');

CREATE  TABLE  FUNCODE_101(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, 		writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR);
-- P00 Basic settings
INSERT INTO FUNCODE_101 VALUES('功能码组', 'P00', '基本设置', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('0', '0', 'P00.00', '运行指令来源', '0', '1', '0', '0', '0', '2', '-', '0:键盘
1:端子
2:通讯');
INSERT INTO FUNCODE_101 VALUES('1', '1', 'P00.01', '速度给定来源', '0', '1', '0', '0', '0', '2', '-', '0:数字
1:模拟量
2:通讯');
INSERT INTO FUNCODE_101 VALUES('2', '2', 'P00.02', '最大频率', '50.00', '100', '1', '1', '10.00', '100.00', 'Hz', '10.00~100.00Hz');
INSERT INTO FUNCODE_101 VALUES('3', '3', 'P00.03', '数字速度给定', '50.00', '100', '0', '1', '0.00', 'P00.02', 'Hz', '0.00Hz~P00.02');
INSERT INTO FUNCODE_101 VALUES('4', '4', 'P00.04', '加速时间', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_101 VALUES('5', '5', 'P00.05', '减速时间', '30.0', '10', '0', '1', '0.1', '3000.0', 's', '0.1~3000.0s');
INSERT INTO FUNCODE_101 VALUES('6', '6', 'P00.06', '停机方式', '0', '1', '0', '0', '0', '1', '-', '0:斜坡停车
1:自由停车');
INSERT INTO FUNCODE_101 VALUES('7', '7', 'P00.07', '跳跃频率', '0.00', '100', '0', '1', '0.00', 'P00.02', 'Hz', '0.00Hz~P00.02');
-- P01 Motor
INSERT INTO FUNCODE_101 VALUES('功能码组', 'P01', '电机', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('256', '256', 'P01.00', '电机额定电压', '3300', '1', '1', '1', '1000', '11000', 'V', '1000~11000V');
INSERT INTO FUNCODE_101 VALUES('257', '257', 'P01.01', '电机额定电流', '200.0', '10', '1', '1', '5.0', '3000.0', 'A', '5.0~3000.0A');
INSERT INTO FUNCODE_101 VALUES('258', '258', 'P01.02', '电机额定频率', '50.00', '100', '1', '1', '10.00', 'P00.02', 'Hz', '10.00Hz~P00.02');
INSERT INTO FUNCODE_101 VALUES('259', '259', 'P01.03', '电机额定转速', '1480', '1', '1', '1', '100', '3600', 'rpm', '100~3600rpm');
-- P02 Power units
INSERT INTO FUNCODE_101 VALUES('功能码组', 'P02', '功率单元', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('512', '512', 'P02.00', '每相单元数', '4', '1', '1', '1', '1', '9', '-', '1~9');
INSERT INTO FUNCODE_101 VALUES('513', '513', 'P02.01', '单元直流额定电压', '900', '1', '1', '1', '600', '1200', 'V', '600~1200V');
INSERT INTO FUNCODE_101 VALUES('514', '514', 'P02.02', '单元故障处理', '1', '1', '0', '0', '0', '1', '-', '0:跳闸
1:旁路并继续运行');
INSERT INTO FUNCODE_101 VALUES('515', '515', 'P02.03', '单元风扇控制', '0', '1', '0', '0', '0', '1', '-', '0:常开
1:运行时开');
-- P04 Protection
INSERT INTO FUNCODE_101 VALUES('功能码组', 'P04', '保护参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('1024', '1024', 'P04.00', '过流点', '160.0', '10', '0', '1', '100.0', '250.0', '%', '100.0~250.0%');
INSERT INTO FUNCODE_101 VALUES('1025', '1025', 'P04.01', '电机过载时间常数', '10.0', '10', '0', '1', '1.0', '60.0', 'min', '1.0~60.0min');
INSERT INTO FUNCODE_101 VALUES('1026', '1026', 'P04.02', '告警继电器功能', '0x0003', '1', '0', '2', '0', '65535', '-', 'BIT0:单元告警
BIT1:过载告警
BIT2:风扇告警');
INSERT INTO FUNCODE_101 VALUES('1027', '1027', 'P04.03', '故障后自动重启', '0', '1', '0', '1', '0', '5', '-', '0（关闭）~5次');
INSERT INTO FUNCODE_101 VALUES('1028', '1028', 'P04.04', '用户密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535；0为清除密码');
-- P09 Fault records
INSERT INTO FUNCODE_101 VALUES('功能码组', 'P09', '故障记录', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('2304', '2304', 'P09.00', '故障代码', '0', '1', '2', '1', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_101 VALUES('2305', '2305', 'P09.01', '故障时频率', '0.00', '100', '2', '1', '0.00', '655.35', 'Hz', '只读');
INSERT INTO FUNCODE_101 VALUES('2306', '2306', 'P09.02', '故障时电流', '0.0', '10', '2', '1', '0.0', '6553.5', 'A', '只读');
INSERT INTO FUNCODE_101 VALUES('2307', '2307', 'P09.03', '故障时输出电压', '0', '1', '2', '1', '0', '65535', 'V', '只读');
INSERT INTO FUNCODE_101 VALUES('2308', '2308', 'P09.04', '故障单元', '0', '1', '2', '1', '0', '65535', '-', '只读');
INSERT INTO FUNCODE_101 VALUES('2309', '2309', 'P09.05', '故障日期', '0', '1', '2', '1', '0', '65535', '-', '只读');
-- P99 Factory parameters
INSERT INTO FUNCODE_101 VALUES('功能码组', 'P99', '厂家参数', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('25344', '25344', 'P99.00', '厂家密码', '0', '1', '0', '3', '0', '65535', '-', '0~65535');
INSERT INTO FUNCODE_101 VALUES('25345', '25345', 'P99.01', '电流传感器变比', '机型确定', '1', '1', '1', '100', '5000', '-', '100~5000；由机型确定');
INSERT INTO FUNCODE_101 VALUES('25346', '25346', 'P99.02', '电压传感器变比', '1000', '1', '1', '1', '100', '5000', '-', '100~5000');
INSERT INTO FUNCODE_101 VALUES('通讯参数: 命令与状态寄存器', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO FUNCODE_101 VALUES('8192', '8192', 'P00.00', '控制命令', '0', '1', '0', '0', '0', '7', '-', '0:无命令
1:运行
5:停机
7:故障复位');
INSERT INTO FUNCODE_101 VALUES('12312', '12312', 'P00.01', '变频器机型代码', '0', '1', '2', '1', '0', '65535', '-', '变频器上报的机型代码（只读）');
INSERT INTO FUNCODE_101 VALUES('12304', '12304', 'P00.02', '故障字1', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第1字（只读）');
INSERT INTO FUNCODE_101 VALUES('12305', '12305', 'P00.03', '故障字2', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第2字（只读）');
INSERT INTO FUNCODE_101 VALUES('12306', '12306', 'P00.04', '故障字3', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第3字（只读）');
INSERT INTO FUNCODE_101 VALUES('12307', '12307', 'P00.05', '故障字4', '0x0000', '1', '2', '2', '0', '65535', '-', '功率单元故障位，第4字（只读）');

CREATE  TABLE  STATUS(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), 		name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN);
INSERT INTO STATUS VALUES('0', '4096', '4096', 'S00', '运行状态', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('1', '4097', '4097', 'S01', '功率单元状态', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('2', '4098', '4098', 'S02', '主断路器QF', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('3', '4099', '4099', 'S03', '接触器KM1', '1', '66', '11', '1');
INSERT INTO STATUS VALUES('4', '4100', '4100', 'S04', '输出频率', '100', '66', '11', '1');
INSERT INTO STATUS VALUES('5', '4101', '4101', 'S05', '接触器KM2', '1', '55', '22', '1');
INSERT INTO STATUS VALUES('6', '4102', '4102', 'S06', '切换对选择', '1', '55', '22', '0');
INSERT INTO STATUS VALUES('7', '4103', '4103', 'S07', '第一切换对闭锁', '1', '55', '22', '0');
INSERT INTO STATUS VALUES('8', '4104', '4104', 'S08', '告警状态', '1', '55', '22', '1');
INSERT INTO STATUS VALUES('9', '4105', '4105', 'S09', '故障状态', '1', '55', '22', '1');
INSERT INTO STATUS VALUES('10', '4106', '4106', 'S10', '输出电压', '1', '33', '33', '1');
INSERT INTO STATUS VALUES('11', '4107', '4107', 'S11', '输出电流', '10', '33', '33', '1');
INSERT INTO STATUS VALUES('12', '4108', '4108', 'S12', '输入电压', '1', '33', '33', '1');
INSERT INTO STATUS VALUES('13', '4109', '4109', 'S13', '单元最高温度', '-10', '33', '33', '1');

CREATE  TABLE  ALARM(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),		faultReason NVARCHAR(512), solution NVARCHAR(512));
INSERT INTO ALARM VALUES('1', 'U1F01', '过流', '负载突变或输出短路', '检查电机、电缆和负载');
INSERT INTO ALARM VALUES('2', 'U1F02', '电机过载', '负载长时间超过额定值', '减轻负载');
INSERT INTO ALARM VALUES('3', 'U1F03', '单元过压', '减速太快', '增大减速时间');
INSERT INTO ALARM VALUES('4', 'U1F04', '单元欠压', '电源跌落；单元输入熔断器熔断', '检查电源和熔断器');
INSERT INTO ALARM VALUES('5', 'U1F05', '单元过热', '单元风扇故障；散热器脏污', '检查风扇；清洁散热器');
INSERT INTO ALARM VALUES('6', 'U1F06', '单元链路中断', '与单元的光纤链路中断', '检查该单元的光纤链路');
INSERT INTO ALARM VALUES('7', 'U1F07', '接地故障', '输出侧绝缘故障', '测量电机和电缆的绝缘');
INSERT INTO ALARM VALUES('8', 'U1F08', '输入缺相', '输入缺一相', '检查输入断路器和电源');
INSERT INTO ALARM VALUES('9', 'U1F09', '模块IGBT故障', '模块IGBT过流或驱动故障', '更换该模块');
INSERT INTO ALARM VALUES('10', 'U1F10', '模块电容故障', '模块直流电容超差', '更换该模块');
INSERT INTO ALARM VALUES('11', 'U1F11', '电抗器过热', '输出电抗器温度过高', '检查电抗器冷却');
INSERT INTO ALARM VALUES('12', 'U1F12', '断路器QF故障', '主断路器QF未动作', '检查QF及其控制回路');
INSERT INTO ALARM VALUES('13', 'U1F13', '接触器KM1故障', '接触器KM1未动作', '检查KM1及其控制回路');
INSERT INTO ALARM VALUES('14', 'U1F14', '接触器KM2故障', '接触器KM2未动作', '检查KM2及其控制回路');
INSERT INTO ALARM VALUES('15', 'U1F15', '电网电压超限', '电网电压超出允许范围', '检查电网电压');
INSERT INTO ALARM VALUES('16', 'U1F16', '控制器故障', '控制器报告内部错误', '重启控制器；联系技术支持');
INSERT INTO ALARM VALUES('17', 'U2F01', '过流（U2）', '负载突变或输出短路', '检查电机、电缆和负载');
INSERT INTO ALARM VALUES('18', 'U2F02', '电机过载（U2）', '负载长时间超过额定值', '减轻负载');
INSERT INTO ALARM VALUES('19', 'U2F03', '单元过压（U2）', '减速太快', '增大减速时间');
INSERT INTO ALARM VALUES('20', 'U2F04', '单元欠压（U2）', '电源跌落；单元输入熔断器熔断', '检查电源和熔断器');
INSERT INTO ALARM VALUES('21', 'U2F05', '单元过热（U2）', '单元风扇故障；散热器脏污', '检查风扇；清洁散热器');
INSERT INTO ALARM VALUES('22', 'U2F06', '单元链路中断（U2）', '与单元的光纤链路中断', '检查该单元的光纤链路');
INSERT INTO ALARM VALUES('23', 'U2F07', '接地故障（U2）', '输出侧绝缘故障', '测量电机和电缆的绝缘');
INSERT INTO ALARM VALUES('24', 'U2F08', '输入缺相（U2）', '输入缺一相', '检查输入断路器和电源');
INSERT INTO ALARM VALUES('25', 'U2F09', '模块IGBT故障（U2）', '模块IGBT过流或驱动故障', '更换该模块');
INSERT INTO ALARM VALUES('26', 'U2F10', '模块电容故障（U2）', '模块直流电容超差', '更换该模块');
INSERT INTO ALARM VALUES('27', 'U2F11', '电抗器过热（U2）', '输出电抗器温度过高', '检查电抗器冷却');
INSERT INTO ALARM VALUES('28', 'U2F12', '断路器QF故障（U2）', '主断路器QF未动作', '检查QF及其控制回路');
INSERT INTO ALARM VALUES('29', 'U2F13', '接触器KM1故障（U2）', '接触器KM1未动作', '检查KM1及其控制回路');
INSERT INTO ALARM VALUES('30', 'U2F14', '接触器KM2故障（U2）', '接触器KM2未动作', '检查KM2及其控制回路');
INSERT INTO ALARM VALUES('31', 'U2F15', '电网电压超限（U2）', '电网电压超出允许范围', '检查电网电压');
INSERT INTO ALARM VALUES('32', 'U2F16', '控制器故障（U2）', '控制器报告内部错误', '重启控制器；联系技术支持');
INSERT INTO ALARM VALUES('33', 'U3F01', '过流（U3）', '负载突变或输出短路', '检查电机、电缆和负载');
INSERT INTO ALARM VALUES('34', 'U3F02', '电机过载（U3）', '负载长时间超过额定值', '减轻负载');
INSERT INTO ALARM VALUES('35', 'U3F03', '单元过压（U3）', '减速太快', '增大减速时间');
INSERT INTO ALARM VALUES('36', 'U3F04', '单元欠压（U3）', '电源跌落；单元输入熔断器熔断', '检查电源和熔断器');
INSERT INTO ALARM VALUES('37', 'U3F05', '单元过热（U3）', '单元风扇故障；散热器脏污', '检查风扇；清洁散热器');
INSERT INTO ALARM VALUES('38', 'U3F06', '单元链路中断（U3）', '与单元的光纤链路中断', '检查该单元的光纤链路');
INSERT INTO ALARM VALUES('39', 'U3F07', '接地故障（U3）', '输出侧绝缘故障', '测量电机和电缆的绝缘');
INSERT INTO ALARM VALUES('40', 'U3F08', '输入缺相（U3）', '输入缺一相', '检查输入断路器和电源');
INSERT INTO ALARM VALUES('41', 'U3F09', '模块IGBT故障（U3）', '模块IGBT过流或驱动故障', '更换该模块');
INSERT INTO ALARM VALUES('42', 'U3F10', '模块电容故障（U3）', '模块直流电容超差', '更换该模块');
INSERT INTO ALARM VALUES('43', 'U3F11', '电抗器过热（U3）', '输出电抗器温度过高', '检查电抗器冷却');
INSERT INTO ALARM VALUES('44', 'U3F12', '断路器QF故障（U3）', '主断路器QF未动作', '检查QF及其控制回路');
INSERT INTO ALARM VALUES('45', 'U3F13', '接触器KM1故障（U3）', '接触器KM1未动作', '检查KM1及其控制回路');
INSERT INTO ALARM VALUES('46', 'U3F14', '接触器KM2故障（U3）', '接触器KM2未动作', '检查KM2及其控制回路');
INSERT INTO ALARM VALUES('47', 'U3F15', '电网电压超限（U3）', '电网电压超出允许范围', '检查电网电压');
INSERT INTO ALARM VALUES('48', 'U3F16', '控制器故障（U3）', '控制器报告内部错误', '重启控制器；联系技术支持');
INSERT INTO ALARM VALUES('49', 'U4F01', '过流（U4）', '负载突变或输出短路', '检查电机、电缆和负载');
INSERT INTO ALARM VALUES('50', 'U4F02', '电机过载（U4）', '负载长时间超过额定值', '减轻负载');
INSERT INTO ALARM VALUES('51', 'U4F03', '单元过压（U4）', '减速太快', '增大减速时间');
INSERT INTO ALARM VALUES('52', 'U4F04', '单元欠压（U4）', '电源跌落；单元输入熔断器熔断', '检查电源和熔断器');
INSERT INTO ALARM VALUES('53', 'U4F05', '单元过热（U4）', '单元风扇故障；散热器脏污', '检查风扇；清洁散热器');
INSERT INTO ALARM VALUES('54', 'U4F06', '单元链路中断（U4）', '与单元的光纤链路中断', '检查该单元的光纤链路');
INSERT INTO ALARM VALUES('55', 'U4F07', '接地故障（U4）', '输出侧绝缘故障', '测量电机和电缆的绝缘');
INSERT INTO ALARM VALUES('56', 'U4F08', '输入缺相（U4）', '输入缺一相', '检查输入断路器和电源');
INSERT INTO ALARM VALUES('57', 'U4F09', '模块IGBT故障（U4）', '模块IGBT过流或驱动故障', '更换该模块');
INSERT INTO ALARM VALUES('58', 'U4F10', '模块电容故障（U4）', '模块直流电容超差', '更换该模块');
INSERT INTO ALARM VALUES('59', 'U4F11', '电抗器过热（U4）', '输出电抗器温度过高', '检查电抗器冷却');
INSERT INTO ALARM VALUES('60', 'U4F12', '断路器QF故障（U4）', '主断路器QF未动作', '检查QF及其控制回路');
INSERT INTO ALARM VALUES('61', 'U4F13', '接触器KM1故障（U4）', '接触器KM1未动作', '检查KM1及其控制回路');
INSERT INTO ALARM VALUES('62', 'U4F14', '接触器KM2故障（U4）', '接触器KM2未动作', '检查KM2及其控制回路');
INSERT INTO ALARM VALUES('63', 'U4F15', '电网电压超限（U4）', '电网电压超出允许范围', '检查电网电压');
INSERT INTO ALARM VALUES('64', 'U4F16', '控制器故障（U4）', '控制器报告内部错误', '重启控制器；联系技术支持');

CREATE  TABLE  COMSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO COMSIGNAL VALUES('4097', '1', '功率单元状态', '1', '1', 'NULL', '65535', '0', '0', 'P00.00', '0', '0', NULL, '0', '功率单元状态字');
INSERT INTO COMSIGNAL VALUES('4098', '2', '主断路器QF', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', '主断路器QF状态');
INSERT INTO COMSIGNAL VALUES('4099', '3', '接触器KM1', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', '接触器KM1状态');
INSERT INTO COMSIGNAL VALUES('4100', '4', '输出频率', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出频率');
INSERT INTO COMSIGNAL VALUES('4101', '5', '接触器KM2', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', '接触器KM2状态');
INSERT INTO COMSIGNAL VALUES('4102', '6', '切换对选择', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', '所选切换对');
INSERT INTO COMSIGNAL VALUES('4103', '7', '第一切换对闭锁', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', '第一切换对闭锁');
INSERT INTO COMSIGNAL VALUES('4104', '8', '单元告警', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '0', '0', NULL, '0', '告警状态的位0');
INSERT INTO COMSIGNAL VALUES('4104', '8', '过载告警', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '1', '0', NULL, '0', '告警状态的位1');
INSERT INTO COMSIGNAL VALUES('4105', '9', '故障状态', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', '故障状态');
INSERT INTO COMSIGNAL VALUES('4106', '10', '输出电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '3300', '1', '输出电压');
INSERT INTO COMSIGNAL VALUES('4107', '11', '输出电流', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.01*0.1', '1', '输出电流');
INSERT INTO COMSIGNAL VALUES('4108', '12', '输入电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输入电压');

CREATE  TABLE  ETHSIGNAL(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, 		preUnitScale SAMLLINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, 		 bitIndex INT, sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR);
INSERT INTO ETHSIGNAL VALUES('4097', '16640', '功率单元状态', '1', '1', 'NULL', '65535', '0', '0', 'P00.00', '0', '0', NULL, '0', '功率单元状态字');
INSERT INTO ETHSIGNAL VALUES('4098', '16641', '主断路器QF', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', '主断路器QF状态');
INSERT INTO ETHSIGNAL VALUES('4099', '16642', '接触器KM1', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', '接触器KM1状态');
INSERT INTO ETHSIGNAL VALUES('4100', '16643', '输出频率', '100', '1', 'Hz', '10000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输出频率');
INSERT INTO ETHSIGNAL VALUES('4101', '16644', '接触器KM2', '1', '1', 'NULL', '2', '0', '0', 'P00.00', '0', '0', NULL, '0', '接触器KM2状态');
INSERT INTO ETHSIGNAL VALUES('4102', '16645', '切换对选择', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', '所选切换对');
INSERT INTO ETHSIGNAL VALUES('4103', '16646', '第一切换对闭锁', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', '第一切换对闭锁');
INSERT INTO ETHSIGNAL VALUES('4104', '16647', '单元告警', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '0', '0', NULL, '0', '告警状态的位0');
INSERT INTO ETHSIGNAL VALUES('4104', '16648', '过载告警', '1', '1', 'NULL', '1', '0', '1', 'P04.02', '1', '0', NULL, '0', '告警状态的位1');
INSERT INTO ETHSIGNAL VALUES('4105', '16649', '故障状态', '1', '1', 'NULL', '1', '0', '0', 'P00.00', '0', '0', NULL, '0', '故障状态');
INSERT INTO ETHSIGNAL VALUES('4106', '16650', '输出电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '1', '3300', '1', '输出电压');
INSERT INTO ETHSIGNAL VALUES('4107', '16651', '输出电流', '10', '1', 'A', '30000', '0', '0', 'P00.00', '0', '2', 'P01.01*0.1', '1', '输出电流');
INSERT INTO ETHSIGNAL VALUES('4108', '16652', '输入电压', '1', '1', 'V', '11000', '0', '0', 'P00.00', '0', '0', NULL, '0', '输入电压');

CREATE  TABLE  SDSIGNAL(sigCode INT, name NVARCHAR(100), unitScale SAMLLINT, sigDataType TINYINT, unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, ratedScale INT);
INSERT INTO SDSIGNAL VALUES('1', '输出频率', '100', '0', 'Hz', '10000', '0', '0', 'P00.02', '0');
INSERT INTO SDSIGNAL VALUES('2', '输出电流', '10', '2', 'A', '30000', '0', '0', 'P01.01', '10');
INSERT INTO SDSIGNAL VALUES('3', '告警状态', '1', '0', 'NULL', '65535', '0', '1', 'P04.02', '0');

COMMIT;
