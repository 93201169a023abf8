#include "ui/accessible_names.h"

#include <utility>

#include "ui/main.h"

namespace qelv {

namespace {

void Name(QWidget* widget, const char* name, const char* description = nullptr) {
    widget->setAccessibleName(QString::fromUtf8(name));
    if (description) widget->setAccessibleDescription(QString::fromUtf8(description));
}

}  // namespace

void NameForScreenReaders(TwinMain& w) {
    // The tool tips of these two are English; a screen reader would read them as descriptions.
    Name(w.ImageLogin, "登录", "用帐号和密码登录");
    Name(w.ImageSet, "高级设置", "显示或隐藏测速和浏览器设置");
    Name(w.ImageClose, "退出");
    Name(w.ImageHelp, "帮助");
    Name(w.ImageClear, "删除", "清除不用的浏览器");
    Name(w.ImagePing, "测速", "测量到各主站的网络延时");
    Name(w.edUser, "帐号");
    Name(w.edPass, "密码");
    Name(w.cbSavePass, "记住密码");
    Name(w.cbSaveSet, "保存设置");
    Name(w.RadioButton0, "主站");
    Name(w.RadioButton1, "电信");
    Name(w.RadioButton2, "网通");
    Name(w.RadioButton3, "铁通");
    Name(w.RadioButton4, "其他");
    Name(w.ComboBox1, "浏览器类型", "选择浏览器");
    Name(w.ListViewPing, "网络延时", "各主站的网络延时");

    // The captions beside the controls, which screen readers on Linux read as the labels (a
    // combo box's name there is its current entry).
    const std::pair<QLabel*, QWidget*> captions[] = {
        {w.Label2, w.edUser},       {w.Label3, w.edPass},       {w.Label4, w.cbSavePass},
        {w.Label8, w.cbSaveSet},    {w.Label1, w.RadioButton0}, {w.Label5, w.RadioButton1},
        {w.Label6, w.RadioButton2}, {w.Label7, w.RadioButton3}, {w.Label10, w.RadioButton4},
        {w.Label12, w.ComboBox1},
    };
    for (const auto& [caption, control] : captions) caption->setBuddy(control);
}

}  // namespace qelv
