#include "TWindowTexts.h"

namespace WindowTexts {

QString text(Id id, int langId) {
    static const char* const texts[Count][3] = {
        {"恢复默认功能表", "Restore default feature table", "恢復默認功能表"},
        {"查找:", "Find:", "查找:"},
        {"下一个", "Next", "下一個"},
        {"上一个", "Previous", "上一個"},
        {"没有找到", "No match", "沒有找到"},
        {"第 %1 个,共 %2 个", "%1 of %2", "第 %1 個,共 %2 個"},
        {"(已从头开始)", "(wrapped)", "(已從頭開始)"},
        {"其中 %1 个在被端口类型筛选隐藏的端口中", "%1 of them in ports hidden by the port-type filter",
         "其中 %1 個在被端口類型篩選隱藏的端口中"},
        {"该端口被端口类型筛选隐藏,已显示全部端口",
         "That port was hidden by the port-type filter: all ports are shown",
         "該端口被端口類型篩選隱藏,已顯示全部端口"},
        {"当前库有未保存的修改,打开另一个库将丢失这些修改。是否继续?",
         "The working library has changes that are not saved; they will be lost. Open the other library "
         "anyway?",
         "當前庫有未保存的修改,打開另一個庫將丟失這些修改。是否繼續?"},
        {"编辑", "Edit", "編輯"},
        {"撤销", "Undo", "撤銷"},
        {"重做", "Redo", "重做"},
        {"没有粘贴任何内容,以下单元格不接受所给的文字:",
         "Nothing was pasted: these cells do not take the text given:",
         "沒有粘貼任何內容,以下單元格不接受所給的文字:"},
        {"%1 %2: %3", "%1, %2: %3", "%1 %2: %3"},
        {"第 %1 行", "row %1", "第 %1 行"},
        {"超出表格的范围", "beyond the end of the table", "超出表格的範圍"},
        {"不可修改", "cannot be changed", "不可修改"},
        {"\"%1\" 不在列表中", "\"%1\" is not one of its items", "\"%1\" 不在列表中"},
        {"须为 %1 之间的整数", "must be a whole number in %1", "須為 %1 之間的整數"},
        {"最多 %1 个字符", "takes at most %1 characters", "最多 %1 個字符"},
    };
    if (id < 0 || id >= Count) return {};
    const int lang = langId == 1 || langId == 2 ? langId : 0;
    return QString::fromUtf8(texts[id][lang]);
}

} // namespace WindowTexts
