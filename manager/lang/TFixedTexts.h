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
    Count
};

struct Fixed {
    const char* text; // as shown; "%1", "%2"... stand for the values filled in (TextFill::fill)
    const char* why;

    QString str() const { return QString::fromUtf8(text); }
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
}};
// The terminal sub-types 1 to 6: the port file stores each by its number and text.
inline constexpr std::array<Fixed, 6> kTerminalSubTypes{{
    {"1:四按键对讲-电话型", "terminal sub-type item; its number and text are what the port file stores"},
    {"2:四按键对讲-留言型", "terminal sub-type item stored in the port file"},
    {"3:双按键对讲终端", "terminal sub-type item stored in the port file"},
    {"4:数字红点告警", "terminal sub-type item stored in the port file"},
    {"5:模拟红点告警", "terminal sub-type item stored in the port file"},
    {"6:跌倒告警终端", "terminal sub-type item stored in the port file"},
}};
// The voice libraries of the music upload: each names a folder of the switch.
inline constexpr std::array<Fixed, 3> kVoiceLibraries{{
    {"0-中文", "voice library item; names the switch's folder lang\\cn\\"},
    {"1-英文", "voice library item; names the switch's folder lang\\en\\"},
    {"10-自定义", "voice library item; names the switch's folder lang\\cust\\"},
}};
inline constexpr Fixed kNumberingClash{"自动编号时号码重复！端口号:%1,号码:%2",
                                       "the numbering clash message as the switch's manuals quote it"};
inline constexpr Fixed kCommaRefused{"\",\"不允许!!!",
                                     "the comma refusal of the route and port cells as the manuals quote it"};
inline constexpr Fixed kDataType{"数据类型:%1",
                                 "parameter label; its words are those of the parameter file's columns"};
inline constexpr Fixed kLegalRange{"合法范围:%1",
                                   "parameter label; its words are those of the parameter file's columns"};
inline constexpr Fixed kCentCfgHeader{
    "命令码_001,模式_002,模式名称_003,命令_004,命令名称_005,显示类型_006,默认值_007,命令值_008,数据类型_009,"
    "范围限制_010",
    "header line of centcfg.csv: the switch reads the file with it"};
inline constexpr Fixed kSipTypeHeader{
    "序号_001,认证名_002,传真纠错_003,传真速率_004,传真模式_005,高速传真冗余_006,低速传真冗余_007,DTMF类型_"
    "008,"
    "包叠带量_009,SIPURI_010,RegByAuth_011,PRACK应答_012,CASE_013,SIP注册刷时间_014,局向号_015",
    "header line of siptp.csv: the switch reads the file with it"};
inline constexpr Fixed kPwdHeader{"编号_001,名称_002,密码_003,充值话费_004,服务等级_005",
                                  "header line of Pwd.csv: the switch reads the file with it"};
inline constexpr Fixed kLangFileError{"Lang File Error!", "shown when a pack cannot be read: no pack can word it"};
// The parameter converter's events, as its own documents quote them.
inline constexpr Fixed kCentCfgConvertFail{"CentCfg1convertFail! strSrcFile:%1, strDstFile:%2",
                                           "the parameter converter's failure as its documents quote it"};
inline constexpr Fixed kCentCfgError{"errno:%1 errDesc:%2",
                                     "the parameter converter's error number and text as its documents quote them"};

// Every text above.
inline constexpr std::array<Fixed, 24> kTexts{{
    kCaption,
    kRoleNames[0],
    kRoleNames[1],
    kRoleNames[2],
    kRoleNames[3],
    kTerminalSubTypes[0],
    kTerminalSubTypes[1],
    kTerminalSubTypes[2],
    kTerminalSubTypes[3],
    kTerminalSubTypes[4],
    kTerminalSubTypes[5],
    kVoiceLibraries[0],
    kVoiceLibraries[1],
    kVoiceLibraries[2],
    kNumberingClash,
    kCommaRefused,
    kDataType,
    kLegalRange,
    kCentCfgHeader,
    kSipTypeHeader,
    kPwdHeader,
    kLangFileError,
    kCentCfgConvertFail,
    kCentCfgError,
}};

inline QString text(Id id) {
    return QString::fromUtf8(kTexts[id].text);
}

} // namespace TFixedTexts
