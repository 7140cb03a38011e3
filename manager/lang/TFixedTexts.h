#pragma once
// Texts shown to the user that stay the same in every language, each with the reason. Every other
// text the user reads comes from the language packs. The code reads these texts from here (text()),
// and the tests that look for a text of the wrong language read the same list for the exceptions.
#include <QString>

#include <array>

namespace TFixedTexts {

enum Id {
    MainCaption,
    K2400Caption,
    AppTitle,
    RoleSuperUser,
    RoleAdministrator,
    RoleMaintenance,
    RoleOrdinary,
    SubType1,
    SubType2,
    SubType3,
    SubType4,
    SubType5,
    SubType6,
    VoiceChinese,
    VoiceEnglish,
    VoiceCustom,
    NumberingClash,
    CommaRefused,
    DataTypeLabel,
    RangeLabel,
    CentCfgHeader,
    SipTypeHeader,
    PwdHeader,
    LangFileError,
    CentCfgConvertFail,
    CentCfgError,
    Count
};

struct Fixed {
    const char* text; // as shown; "%1", "%2"... stand for the values filled in
    const char* why;
};

inline constexpr std::array<Fixed, Count> kTexts{{
    {"ZIRAR MIS ver:9.3B 2020/03/05 For [3072端口]",
     "the caption the program is known by; the switch model's name, not a sentence"},
    {"K2400 ver:9.3B 2020/03/05", "the caption of a K2400 workstation; the model's name and version"},
    {"ZIRAR Manager", "the program's name, the title of its message boxes"},
    {"超级用户", "role name until the pack's names (str_892..str_895) replace it after login"},
    {"管理员", "role name until the pack's names replace it"},
    {"维护人员", "role name until the pack's names replace it"},
    {"普通人员", "role name until the pack's names replace it"},
    {"1:四按键对讲-电话型", "terminal sub-type item; its number and text are what the port file stores"},
    {"2:四按键对讲-留言型", "terminal sub-type item stored in the port file"},
    {"3:双按键对讲终端", "terminal sub-type item stored in the port file"},
    {"4:数字红点告警", "terminal sub-type item stored in the port file"},
    {"5:模拟红点告警", "terminal sub-type item stored in the port file"},
    {"6:跌倒告警终端", "terminal sub-type item stored in the port file"},
    {"0-中文", "voice library item; names the switch's folder lang\\cn\\"},
    {"1-英文", "voice library item; names the switch's folder lang\\en\\"},
    {"10-自定义", "voice library item; names the switch's folder lang\\cust\\"},
    {"自动编号时号码重复！端口号:%1,号码:%2", "the numbering clash message as the switch's manuals quote it"},
    {"\",\"不允许!!!", "the comma refusal of the route and port cells as the manuals quote it"},
    {"数据类型:%1", "parameter label; its words are those of the parameter file's columns"},
    {"合法范围:%1", "parameter label; its words are those of the parameter file's columns"},
    {"命令码_001,模式_002,模式名称_003,命令_004,命令名称_005,显示类型_006,默认值_007,命令值_008,数据类型_009,"
     "范围限制_010",
     "header line of centcfg.csv: the switch reads the file with it"},
    {"序号_001,认证名_002,传真纠错_003,传真速率_004,传真模式_005,高速传真冗余_006,低速传真冗余_007,DTMF类型_"
     "008,"
     "包叠带量_009,SIPURI_010,RegByAuth_011,PRACK应答_012,CASE_013,SIP注册刷时间_014,局向号_015",
     "header line of siptp.csv: the switch reads the file with it"},
    {"编号_001,名称_002,密码_003,充值话费_004,服务等级_005",
     "header line of Pwd.csv: the switch reads the file with it"},
    {"Lang File Error!", "shown when a pack cannot be read: no pack can word it"},
    {"CentCfg1convertFail! strSrcFile:%1, strDstFile:%2",
     "the parameter converter's failure as its documents quote it"},
    {"errno:%1 errDesc:%2", "the parameter converter's error number and text as its documents quote them"},
}};

inline QString text(Id id) {
    return QString::fromUtf8(kTexts[id].text);
}

} // namespace TFixedTexts
