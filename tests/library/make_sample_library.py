#!/usr/bin/env python3
"""Writes the sample library install/Data/local_libA: a small site with 64 extensions, SIP users,
analog trunks, an attendant and DTMF receivers, its routes and service classes, SIP user types,
SIP parameters and host parameters. Library files are GBK text with CR LF line ends.

Usage: make_sample_library.py [TARGET_DIR]   (default: install/Data/local_libA beside this tree)

It writes every file of zvctl's catalogue: the ones it has a writer for, and the others copied from
the installed sample (a new table's sample file is written there by hand).

The installed sample is this output saved once through `zvctl convert`, so every file is in the exact
form the manager writes (the port rules empty the cells a port type does not use).
"""
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
INI = os.path.join(ROOT, "install", "ini")
SAMPLE = os.path.join(ROOT, "install", "Data", "local_libA")


def lang_strings():
    strs = {}
    with open(os.path.join(INI, "lang_Chinese.lan"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"str_(\d+)=(.*?)\s*$", line)
            if m:
                v = m.group(2)
                if len(v) > 2 and v.startswith("|"):
                    v = v[1:]
                strs[int(m.group(1))] = v
    return strs


S = lang_strings()


def s(n):
    return S.get(n, "(Null)")


def write(target, name, lines):
    with open(os.path.join(target, name), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("gbk"))


# Field names of the port file by field ID.
FIELD_NAME = {1: 301, 4: 302, 2: 303, 3: 304, 5: 305, 6: 306, 8: 307, 9: 308, 10: 309, 11: 310,
              13: 311, 14: 312, 15: 313, 26: 815, 28: 323, 29: 324, 30: 325, 35: 326,
              36: 758, 37: 759, 38: 762, 39: 763, 40: 819, 41: 820, 42: 822, 43: 837,
              44: 952, 45: 953, 46: 954, 47: 963, 48: 986, 49: 991, 50: 992, 51: 995}
for i, k in enumerate(range(17, 26)):
    FIELD_NAME[k] = 314 + i
TP_IDS = [1, 2, 3, 4, 6, 8, 9, 10, 11, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 28, 29, 30, 35,
          36, 37, 38, 39, 26, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]

SURNAMES = "王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂"


def port_line(port, tel, name, mnemonic, call_mode="1", srv="1", trunk_grp="0", voip_user="",
              sip_type="", raw=""):
    v = {i: "" for i in TP_IDS}
    v.update({1: str(port), 2: tel, 3: name, 4: mnemonic, 6: srv, 8: "0", 10: "0", 11: "0",
              13: call_mode, 17: "0", 19: "1", 20: "1", 21: trunk_grp, 22: "0", 23: "0", 24: "0",
              25: "0", 28: "0", 29: "0", 30: "0", 35: "0", 38: "0", 39: "0", 26: "1", 41: "0",
              42: "0", 43: "0", 44: voip_user, 46: sip_type, 47: raw, 51: "0"})
    return ",".join(v[i] for i in TP_IDS)


def tp_file():
    lines = [",".join("%s_%03d" % (s(FIELD_NAME[i]), i) for i in TP_IDS)]
    port = 0
    # 48 analog extensions 8001..8048 in three departments (service classes 1 to 3).
    for n in range(48):
        port += 1
        name = SURNAMES[n % len(SURNAMES)] + GIVEN[(n * 7) % len(GIVEN)]
        lines.append(port_line(port, "%d" % (8001 + n), name, "ALU", srv=str(1 + n // 16),
                               raw="%d" % port))
    # 8 SIP users 8101..8108 with SIP user type 1 and their VoIP accounts.
    for n in range(8):
        port += 1
        lines.append(port_line(port, "%d" % (8101 + n), "SIP%02d" % (n + 1), "SIPU", voip_user="%d" % (8101 + n),
                               sip_type="1", raw="%d" % port))
    # 6 analog trunks in hunt group 1 (stored from 0).
    for n in range(6):
        port += 1
        lines.append(port_line(port, "%d" % (7001 + n), "外线%d" % (n + 1), "LSTRUNK", call_mode="2", srv="4",
                               raw="%d" % port))
    # The automatic attendant and two DTMF receivers.
    port += 1
    lines.append(port_line(port, "6000", "总机", "IVRA", raw="%d" % port))
    for n in range(2):
        port += 1
        lines.append(port_line(port, "", "", "DTMF", call_mode="", raw="%d" % port))
    return lines


def fun_file():
    with open(os.path.join(ROOT, "install", "Template", "fun_template.csv"), encoding="utf-8") as f:
        return [l.rstrip("\r\n") for l in f if l.strip()]


def rtn_file():
    header = ["RouteID_001", "RouteGrpID_002", "RouteGrpName_003", "RouteCode_004", "RouteDirect_005",
              "RouteSendRule_006"]
    routes = [(1, "市话出局", "9", "1", "0"), (1, "", "8X", "1", "0"),
              (2, "国内长途", "90", "1", "0"), (2, "", "91X", "1", "0"),
              (3, "国际长途", "900", "1", "0"), (4, "特服号码", "911X", "1", "0"),
              (5, "移动电话", "913", "1", "0"), (5, "", "915", "1", "0")]
    lines = [",".join(header)]
    last = None
    for i, (g, name, code, direct, rule) in enumerate(routes, 1):
        lines.append("%d,%d,%s,%s,%s,%s" % (i, g, name if g != last else "", code, direct, rule))
        last = g
    return lines


def srv_file():
    lines = ["SrvClassID_001,SrvClassName_002,RouteClass_005,RouteGrpID_003,RouteCtrl_004,DefaultRouteCtrl_006"]
    classes = [(1, "经理", [1, 2, 3, 4, 5], 31), (2, "销售部", [1, 2, 4, 5], 31), (3, "生产部", [1, 4], 1),
               (4, "中继", [1, 2, 3, 4, 5], 31), (5, "会议室", [4], 0)]
    for c, name, groups, mask in classes:
        for e, g in enumerate(groups, 1):
            lines.append("%d,%s,%d,%d,%d,%d" % (c, name if e == 1 else "", e, g, 1, mask))
    return lines


def ofc_file():
    # Entry 1: the IP long-distance prefix 17909, routed by kind 2.
    tail = ",4,20,0,,1,0,IP长途"
    return [s(429), "1,17909,1,5,2" + tail, "1,17909,2,3,2" + tail, "1,17909,3,2,2" + tail]


def sys_cfg():
    return ["[USERINFO]", "USERNAME=admin", "PASSWORD=", "GUEST1=manager", "PWD1=", "GUEST2=service", "PWD2=",
            "GUEST3=operator", "PWD3=", "", "[SYSDB]", "VERSION=12", "", "[SYSBOOT]", "PHONE_LEN=4",
            "MUSIC_SOURCE_PORT=251", "", "[SYSTEM_CONFIG]", "BILL_ONOFF=1", "", "[SERVICETIME]",
            "START_WEEK=1", "END_WEEK=5", "START_EVENING_SRV_HOUR=18", "START_EVENING_SRV_MINUTE=30",
            "END_EVENING_SRV_HOUR=8", "END_EVENING_SRV_MINUTE=0", "EVENING_SRV_PHONE=6000", "",
            "[CALLCONTROL]", "IVRA_MODE=1", "ALU_MIN_FLASH_TIME=160", "ALU_MAX_FLASH_TIME=500",
            "FLASH_DIRECT_DIVERT=0", "RING_TIMEOUT=65", "DIAL_TIMEOUT=12", "HURRY_HOOKON_TIMEOUT=15",
            "MUSIC_RING_ONOFF=1", "MUSIC_RING_MIX=1", "BACK_MUSIC_GAIN=-6", "TRUNK_RING_TIMES=2",
            "TRUNK_OUT_LEN=3", "TRUNK_DIAL_MODE=0", "TRUNK_CHECK_DIAL_TONE=0", "USER_LOGIN_ACD_INQUEUE_ONOFF=0",
            "TIS_STATU_UDP_BROADCAST=0", "VIRTUAL_DIAL_TONE_ONOFF=0", "PORT_INOUT_GAIN_ONOFF=0", "DIR_OUT_TRUNK=0",
            "DIRECT_TO_OPERATOR_ONOFF=1", "IVR_DIAL_TIMEOUT_SER=1", "PORT_POWERSAVE_MODE=1",
            "IS_TRUNK_COMM_GROUP_PRI=1", "COMM_TRUNK_GROUP=1", "VPN_CAPS=", "RADIO_LONG_DISTANCE_SRVCLS=", "",
            "[IVRA]", "DIVPHONE=8001", "", "[PRI]", "DID_PHONE_LEN=4", "DID_PREFIX=", "DID_OUT_BACKFIX_LEN=4",
            "DID_OUT_PHONE=", "PRI_OUT_USER_TYPE=2", "PRI_OUT_USER_CALLED_TYPE=2", "SERVICE_NUMBER=", "",
            "[NETWORK]", "NTP_SERVER=pool.ntp.org", "SYSLOG_SERVER_IP=0.0.0.0"]


def hivr_cfg():
    return ["; 语音导航", "[MAIN]", "WELCOME=welcome.pcm", "KEY1=8001", "KEY2=8017", "KEY3=8033", "KEY0=6000",
            "TIMEOUT=8001"]


def pwd_file():
    lines = ["编号_001,名称_002,密码_003,充值话费_004,服务等级_005"]
    for n, (name, pwd, srv) in enumerate([("王伟", "370152", "1"), ("李芳", "508813", "2"), ("张强", "926047", "2")], 1):
        lines.append("%06d,%s,%s,0,%s" % (n, name, pwd, srv))
    return lines


def radr_file():
    return ["130,13000000000,联通", "138,13800000000,移动"]


def skip_file():
    lines = [",".join("%s_%03d" % (s(840 + i), i + 1) for i in range(7))]
    lines.append("1,12:00-13:30,18:30-23:59,00:00-08:00,,,")
    lines.append("2,1-5,1-5,1-7,,,")
    lines.append("%d,%s" % (2 + 2, "3,3,3,,,"))
    lines.append("%d,%s" % (3 + 2, "5,5,5,,,"))
    return lines


def abd_file():
    lines = ["%s_001,%s_002,%s_003" % (s(896), s(897), s(898))]
    for n, (code, number) in enumerate([("01", "13800138000"), ("02", "01088886666"), ("03", "02161234567")], 1):
        lines.append("%d,%s,%s" % (n, code, number))
    return lines


def siptp_file():
    lines = ["序号_001,认证名_002,传真纠错_003,传真速率_004,传真模式_005,高速传真冗余_006,低速传真冗余_007,"
             "DTMF类型_008,包叠带量_009,SIPURI_010,RegByAuth_011,PRACK应答_012,CASE_013,SIP注册刷时间_014,局向号_015"]
    for n in range(1, 17):
        lines.append("%d,,1,5,2,1,0,2,0,0,1,0,0,%d,1" % (n, 300 if n == 1 else 600))
    return lines


def centcfg_file():
    with open(os.path.join(INI, "centcfg_Default.csv"), encoding="utf-8") as f:
        rows = [l.rstrip("\r\n") for l in f if l.strip()]
    out = []
    for r in rows:
        cells = r.split(",")
        if cells[0] == "8":
            cells[7] = "192.168.10.20"
        out.append(",".join(cells))
    return out


def ipmac_file():
    lines = ["%s_001,%s_002,%s_003,%s_004" % (s(980), s(981), s(982), s(987))]
    entries = {1: ("192.168.10.0-192.168.10.255", "", 1), 2: ("10.10.10.2", "00-1A-2B-3C-4D-5E", 1)}
    for n in range(1, 33):
        addr, mac, kind = entries.get(n, ("", "", 2))
        lines.append("%d,%s,%s,%d" % (n, addr, mac, kind))
    return lines


# The files written here; a file of the library without a writer of its own is taken as it is
# from the installed sample.
WRITERS = {
    "TP.csv": tp_file,
    "Fun.csv": fun_file,
    "Rtn.csv": rtn_file,
    "Srv.csv": srv_file,
    "OFC.csv": ofc_file,
    "Sys.cfg": sys_cfg,
    "hivr.cfg": hivr_cfg,
    "Pwd.csv": pwd_file,
    "RADR.csv": radr_file,
    "Skip.csv": skip_file,
    "ABD.csv": abd_file,
    "siptp.csv": siptp_file,
    "centcfg.csv": centcfg_file,
    "IPMAC.csv": ipmac_file,
}


def library_files():
    """The library's files in the order zvctl's catalogue lists them (the zvctl of $ZVCTL, else of
    build/program); the files written here when no zvctl is built."""
    zvctl = os.environ.get("ZVCTL") or os.path.join(ROOT, "build", "program", "zvctl")
    if not os.access(zvctl, os.X_OK):
        return list(WRITERS)
    listing = subprocess.run([zvctl, "--json", "catalogue"], check=True, capture_output=True, text=True).stdout
    names = []
    for line in listing.splitlines():
        name = json.loads(line)["file"]
        if name not in names:
            names.append(name)
    return names


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else SAMPLE
    os.makedirs(target, exist_ok=True)
    for name in library_files():
        if name in WRITERS:
            write(target, name, WRITERS[name]())
        elif os.path.abspath(target) != os.path.abspath(SAMPLE):
            shutil.copyfile(os.path.join(SAMPLE, name), os.path.join(target, name))


if __name__ == "__main__":
    main()
