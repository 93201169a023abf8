/*
 * Checks what the login window tells a screen reader, through Qt's accessibility interfaces. A
 * table of rows drives one parameterized test that finds a control by its object name and compares
 * its name, description, role and labels with the row. A second test goes the other way and works
 * a control through its accessible action. Both show a fresh window from the fixture first.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <ostream>

#include "test_window.h"

namespace {

// What one control is expected to report. The rows use designated initializers, which must keep
// the order of these fields; the defaults let a plain button give just its control and name.
struct AccessibleRow {
    const char* control;  // its object name
    const char* name;
    const char* description = nullptr;  // null: not looked at
    const char* caption = nullptr;      // the label beside it, when there is one
    QAccessible::Role role = QAccessible::Button;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const AccessibleRow& row, std::ostream* out) { *out << row.name; }

class AccessibleControl : public WindowFixture,
                          public testing::WithParamInterface<AccessibleRow> {};

// What a screen reader says for each control: the words of its caption or hint.
TEST_P(AccessibleControl, HasItsCaptionAsName) {
    const AccessibleRow& row = GetParam();
    TestedWindow& w = Show();
    QWidget* control = w.findChild<QWidget*>(QString::fromUtf8(row.control));
    // A control renamed in the window ends the test here, before the null pointer is used.
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    // A combo box on Linux is named by its current entry; its label names what it is for.
    if (row.role != QAccessible::ComboBox) {
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(row.name));
    }
    // A row without a description makes no claim, so a control that has one all the same still
    // passes.
    if (row.description) {
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(row.description));
    }
    EXPECT_EQ(accessible->role(), row.role);
    if (row.caption) {
        // The whole list is compared, so a control with no label fails, and so does one with a
        // second label besides the expected one.
        QStringList labels;
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList(QString::fromUtf8(row.caption)));
    }
}

// The last argument names each test after its control, as in
// Window/AccessibleControl.HasItsCaptionAsName/ImageLogin. GoogleTest takes only ASCII letters,
// digits and underscores there and wants each name once, so the Chinese captions could not serve,
// and a control can have only one row.
INSTANTIATE_TEST_SUITE_P(
    Window, AccessibleControl,
    testing::Values(
        AccessibleRow{.control = "ImageLogin", .name = "登录", .description = "用帐号和密码登录"},
        AccessibleRow{
            .control = "ImageSet", .name = "高级设置", .description = "显示或隐藏测速和浏览器设置"},
        AccessibleRow{.control = "ImageClose", .name = "退出"},
        AccessibleRow{.control = "ImageHelp", .name = "帮助"},
        AccessibleRow{.control = "ImageClear", .name = "删除", .description = "清除不用的浏览器"},
        AccessibleRow{
            .control = "ImagePing", .name = "测速", .description = "测量到各主站的网络延时"},
        AccessibleRow{.control = "edUser",
                      .name = "帐号",
                      .caption = "帐号",
                      .role = QAccessible::EditableText},
        AccessibleRow{.control = "edPass",
                      .name = "密码",
                      .caption = "密码",
                      .role = QAccessible::EditableText},
        AccessibleRow{.control = "cbSavePass",
                      .name = "记住密码",
                      .caption = "记住密码",
                      .role = QAccessible::CheckBox},
        AccessibleRow{.control = "cbSaveSet",
                      .name = "保存设置",
                      .caption = "保存设置",
                      .role = QAccessible::CheckBox},
        AccessibleRow{.control = "RadioButton0",
                      .name = "主站",
                      .caption = "主站",
                      .role = QAccessible::RadioButton},
        AccessibleRow{.control = "RadioButton1",
                      .name = "电信",
                      .caption = "电信",
                      .role = QAccessible::RadioButton},
        AccessibleRow{.control = "RadioButton2",
                      .name = "网通",
                      .caption = "网通",
                      .role = QAccessible::RadioButton},
        AccessibleRow{.control = "RadioButton3",
                      .name = "铁通",
                      .caption = "铁通",
                      .role = QAccessible::RadioButton},
        AccessibleRow{.control = "ComboBox1",
                      .name = "浏览器类型",
                      .description = "选择浏览器",
                      .caption = "浏览器类型",
                      .role = QAccessible::ComboBox},
        AccessibleRow{.control = "ListViewPing",
                      .name = "网络延时",
                      .description = "各主站的网络延时",
                      .role = QAccessible::Tree}),
    [](const testing::TestParamInfo<AccessibleRow>& row) { return row.param.control; });

using AccessibleFace = WindowFixture;

// A screen reader presses a face as a click would: 高级设置 opens and closes the settings.
TEST_F(AccessibleFace, PressActsAsAClick) {
    TestedWindow& w = Show();
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(w.ImageSet)->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The press has to be on offer as well as work, because a screen reader picks from the listed
    // actions.
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // No wait follows: the size is read as soon as doAction returns, so the press must take effect
    // within the call. Pressing twice shows that it toggles, from closed to open and back to
    // closed, and does not just open.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(w.sizes().expanded);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(w.sizes().expanded);
}

}  // namespace
