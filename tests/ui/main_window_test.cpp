/*
 * Drives the login window with synthetic mouse, key and wheel events and checks its layout, button
 * faces, dragging, start-up order, error boxes and station choice. Expectations sit mostly in
 * tables, and a test walks its table on one window, so what a row leaves behind is the next row's
 * starting point. The window shown is usually a ProbeWindow, whose overrides record a call instead
 * of doing the work. The tests for a close during a login build their own login with a held reply
 * and run the event loop until the program ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <stdexcept>

#include "core/pages.h"
#include "platform/settings_file.h"
#include "test_window.h"

namespace {

// A window whose later steps record themselves, so the tests see what ran and in which order.
class ProbeWindow : public TestedWindow {
public:
    using TestedWindow::TestedWindow;
    // Run here as the window runs its handlers.
    using TwinMain::RadioButtonClick;
    using TwinMain::RunHandler;

    // Step appends before it throws, so the step that fails is in the list too: with failAt
    // "SetPcId" the list ends as LoadSettings, SetPcId.
    QStringList steps;
    // Compared with the whole recorded name, argument included, so a browser check is hit by
    // "CheckBrowserExists(3)" and not by the bare method name.
    QString failAt;   // this step raises an error
    QString abortAt;  // this step ends silently
    // Takes the place of the value a settings file would give. LoadSettings copies it into the
    // state, so it must be set before the start-up steps run; later changes have no effect on
    // them.
    int storedBrowserIndex = 0;
    int logins = 0;
    int pingClicks = 0;
    int clearClicks = 0;
    int helpClicks = 0;
    // Read inside the login action itself, because the normal face is back by the time a simulated
    // click returns to the test.
    QString faceDuringLogin;

protected:
    // Records first and throws second. The two throws stand for the two ways a step can end the
    // start-up: an ordinary error, which the tests expect to see in a box, and a SilentAbort,
    // which must show none.
    void Step(const QString& name) {
        steps << name;
        // The text has no full stop; the expected box in kError has one added at the end.
        if (name == failAt) throw std::runtime_error("Coding table entry not found");
        if (name == abortAt) throw qelv::SilentAbort{};
    }
    void LoadSettings() override {
        Step(QStringLiteral("LoadSettings"));
        // Reached only if Step did not throw, so a failing LoadSettings leaves the state as it
        // was.
        state.browserIndex = storedBrowserIndex;
        // The shell alone: the settings file has tests of its own.
        qelv::SetDefaultCheckPassUrl(state, TestConfig());
    }
    void SetPcId() override { Step(QStringLiteral("SetPcId")); }
    // Unlike the other recorded steps this one goes on to the real method, because the tests read
    // announcementUrl() afterwards. If the start-up ends earlier, the URL stays empty.
    void LoadAnnouncement() override {
        Step(QStringLiteral("LoadAnnouncement"));
        TwinMain::LoadAnnouncement();
    }
    void StartPingRound() override { Step(QStringLiteral("StartPingRound")); }
    // The index becomes part of the recorded name, so the step list shows which browser was
    // checked as well as that a check took place.
    void CheckBrowserExists(int index) override {
        Step(QStringLiteral("CheckBrowserExists(%1)").arg(index));
    }
    void SetPcType() override { Step(QStringLiteral("SetPcType")); }
    // The count and the face are taken while the window is still handling the click or key, with
    // no real login behind them.
    void actLoginExecute() override {
        ++logins;
        faceDuringLogin = ImageLogin->faceName();
    }
    void ImagePingClick() override { ++pingClicks; }
    void ImgClearClick() override { ++clearClicks; }
    void actHelpExecute() override { ++helpClicks; }
};

// Adds nothing to WindowFixture; it gives the tests their suite name and serves as the base of
// FormShowTest.
class WindowTest : public WindowFixture {};

// ---- Controls: place, font, text and looks -------------------------------------------------

// A control's row names only what sets it apart: 12-pixel font, no text, no hint, the arrow
// pointer, no Tab stop, visible.
struct ControlRow {
    const char* name;  // the control's object name
    QRect place;       // width 0: only the top-left corner is fixed
    int pixelSize = 12;
    const char* text = "";
    const char* hint = "";
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool tabStop = false;
    bool visible = true;
};

// Only labels and edit boxes have a text here. For other controls the result is a null QString,
// which equals an empty one, so their rows can leave the text at its default.
QString TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    return {};
}

constexpr auto kHand = Qt::PointingHandCursor;

// Places are relative to the control's parent: ImageLogin at (0, 0) fills PanelLogin, which itself
// sits at (434, 270) in the window. Designated initialisers must keep the order of ControlRow's
// fields, and those left out take the defaults.
const ControlRow kControls[] = {
    {.name = "Label2", .place = {31, 277, 0, 0}, .pixelSize = 13, .text = "帐号"},
    {.name = "edUser",
     .place = {63, 276, 100, 15},
     .text = "qelv",
     .cursor = Qt::IBeamCursor,
     .tabStop = true},
    {.name = "Label3", .place = {179, 277, 0, 0}, .pixelSize = 13, .text = "密码"},
    {.name = "edPass", .place = {211, 276, 100, 15}, .cursor = Qt::IBeamCursor, .tabStop = true},
    {.name = "cbSavePass", .place = {339, 277, 12, 14}, .cursor = kHand},
    {.name = "Label4", .place = {360, 278, 0, 0}, .text = "记住密码"},
    {.name = "PanelLogin", .place = {434, 270, 74, 19}},
    {.name = "ImageLogin", .place = {0, 0, 74, 19}, .hint = "Login", .cursor = kHand},
    {.name = "PanelSet", .place = {434, 296, 74, 19}},
    {.name = "ImageSet", .place = {0, 0, 74, 19}, .hint = "Advanced", .cursor = kHand},
    {.name = "PanelHelp", .place = {464, 24, 17, 17}},
    {.name = "ImageHelp", .place = {0, 0, 17, 17}, .hint = "帮助", .cursor = kHand},
    {.name = "PanelClose", .place = {488, 24, 17, 17}},
    {.name = "ImageClose", .place = {0, 0, 17, 17}, .hint = "退出", .cursor = kHand},
    {.name = "Label9", .place = {455, 79, 0, 0}, .pixelSize = 13, .text = "V2.62"},
    {.name = "RadioButton0", .place = {32, 346, 14, 14}, .cursor = kHand, .tabStop = true},
    {.name = "RadioButton1", .place = {90, 346, 14, 14}, .cursor = kHand, .tabStop = true},
    {.name = "RadioButton2", .place = {149, 346, 14, 14}, .cursor = kHand, .tabStop = true},
    {.name = "RadioButton3", .place = {208, 346, 14, 14}, .cursor = kHand, .tabStop = true},
    {.name = "RadioButton4",
     .place = {267, 346, 14, 14},
     .cursor = kHand,
     .tabStop = true,
     .visible = false},
    {.name = "Label1", .place = {50, 347, 0, 0}, .text = "主站"},
    {.name = "Label5", .place = {108, 347, 0, 0}, .text = "电信"},
    {.name = "Label6", .place = {167, 347, 0, 0}, .text = "网通"},
    {.name = "Label7", .place = {226, 347, 0, 0}, .text = "铁通"},
    {.name = "Label10", .place = {285, 347, 0, 0}, .text = "其他", .visible = false},
    {.name = "Label12", .place = {31, 374, 0, 0}, .text = "浏览器类型"},
    {.name = "ComboBox1", .place = {100, 368, 149, 20}, .hint = "选择浏览器"},
    {.name = "PanelClear", .place = {260, 369, 59, 19}},
    {.name = "ImageClear", .place = {0, 0, 59, 19}, .hint = "清除不用的浏览器", .cursor = kHand},
    {.name = "PanelPing", .place = {350, 369, 59, 19}},
    {.name = "ImagePing", .place = {0, 0, 59, 19}, .cursor = kHand},
    {.name = "cbSaveSet", .place = {437, 372, 12, 14}, .cursor = kHand},
    {.name = "Label8", .place = {458, 374, 0, 0}, .text = "保存设置"},
    {.name = "ListViewPing", .place = {31, 395, 475, 83}},
};

TEST_F(WindowTest, ControlsSitAtTheirPlacesWithTheirLooks) {
    TestedWindow& w = Show<ProbeWindow>();
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        // The search goes down through nested children, so the faces inside the panels are found
        // by name as well.
        QWidget* control = w.findChild<QWidget*>(QString::fromUtf8(row.name));
        // A missing control ends the whole test and not just this row, since the lines below
        // dereference the pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->pos(), row.place.topLeft());
        if (row.place.width() > 0) {
            EXPECT_EQ(control->size(), row.place.size());
        }
        // Qt returns -1 here for a font whose size was set in points, so this also holds the
        // controls to sizes given in pixels.
        EXPECT_EQ(control->font().pixelSize(), row.pixelSize);
        EXPECT_EQ(TextOf(control), QString::fromUtf8(row.text));
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(control->cursor().shape(), row.cursor);
        // The focus policy is a set of bits: StrongFocus contains TabFocus along with others, so
        // the bit is masked out instead of comparing the whole value.
        EXPECT_EQ((control->focusPolicy() & Qt::TabFocus) != 0, row.tabStop);
        // isHidden() tells whether the control itself was hidden. The controls that the compact
        // view cuts off below its edge therefore still count as shown.
        EXPECT_EQ(!control->isHidden(), row.visible);
    }
}

TEST_F(WindowTest, LooksAndTextsOfTheDesign) {
    TestedWindow& w = Show<ProbeWindow>();
    // The task bar shows the application's title; the window's own caption is its name.
    EXPECT_EQ(w.windowHandle()->title(), QStringLiteral("柯澜箱包网客户端登录"));
    EXPECT_EQ(w.accessibleName(), QStringLiteral("柯澜网客户端登录"));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    for (QLabel* label : {w.Label1, w.Label2, w.Label3, w.Label4, w.Label5, w.Label8, w.Label12}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        // With this attribute a press on the label goes to the window beneath it. Dragging by a
        // label and the click on Label4 that toggles cbSavePass both depend on it.
        EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    EXPECT_TRUE(w.Label9->font().bold());
    EXPECT_EQ(w.Label9->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(w.RadioButton2->palette().color(QPalette::Window), QColor(85, 91, 165));
    EXPECT_EQ(w.cbSavePass->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_EQ(w.ListViewPing->palette().color(QPalette::Base), QColor(253, 217, 203));
    EXPECT_TRUE(w.ListViewPing->isHeaderHidden());
    EXPECT_EQ(w.ListViewPing->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w.ListViewPing->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(w.edPass->echoMode(), QLineEdit::Password);
    // The password character is asked from the edit box's own style, with the box as the widget,
    // so a style set on this one control is taken into account.
    EXPECT_EQ(
        w.edPass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w.edPass),
        '*');
    EXPECT_FALSE(w.edUser->hasFrame());
    EXPECT_FALSE(w.edPass->hasFrame());
    ASSERT_EQ(w.ComboBox1->count(), 2);
    EXPECT_EQ(w.ComboBox1->itemText(0), QStringLiteral("Internet Explorer"));
    // This second entry is a command rather than a browser: the wheel test below shows that
    // picking it opens a dialog.
    EXPECT_EQ(w.ComboBox1->itemText(1), QStringLiteral("选择其它浏览器"));
    EXPECT_FALSE(w.ComboBox1->isEditable());
    EXPECT_EQ(w.ImageLogin->faceName(), QStringLiteral("imglogin"));
    EXPECT_EQ(w.ImageHelp->picture().size(), QSize(17, 17));
    EXPECT_EQ(w.ImageClose->picture().size(), QSize(17, 17));
    // Nothing of the expanded part shows in the compact view.
    for (QWidget* lower :
         {static_cast<QWidget*>(w.RadioButton0), static_cast<QWidget*>(w.ComboBox1),
          static_cast<QWidget*>(w.ListViewPing)})
        EXPECT_GE(lower->y(), w.sizes().compactHeight - 2);
}

// ---- Views ----------------------------------------------------------------------------------

struct ViewRow {
    const char* name;
    // Counted from the moment the window is shown, not from the row before: the values 0, 1, 2, 3
    // mean one further click per row.
    int clicks;
    int height;
    const char* background;
    QSize picture;
    int shapeBottom;  // exclusive
};

// Both views come twice, to show that switching back restores the same sizes, picture and shape.
// The window is 2 pixels larger than its picture each way: 542 by 348 around 540 by 346.
const ViewRow kViews[] = {
    {"compact", 0, 348, "J01", {540, 346}, 346},
    {"expanded", 1, 504, "J02", {540, 502}, 502},
    {"compactAgain", 2, 348, "J01", {540, 346}, 346},
    {"expandedAgain", 3, 504, "J02", {540, 502}, 502},
};

TEST_F(WindowTest, AdvancedSwitchesBetweenCompactAndExpanded) {
    TestedWindow& w = Show<ProbeWindow>();
    const QPoint topLeft = w.pos();
    // Lives outside the loop so that the clicks add up: for the row with 2 clicks done is already
    // 1, and a single click follows.
    int done = 0;
    for (const ViewRow& row : kViews) {
        SCOPED_TRACE(row.name);
        for (; done < row.clicks; ++done) QTest::mouseClick(w.ImageSet, Qt::LeftButton);
        EXPECT_EQ(w.size(), QSize(542, row.height));
        EXPECT_EQ(w.sizes().windowHeight, row.height);
        EXPECT_EQ(w.sizes().expanded, row.height == 504);
        EXPECT_EQ(w.pos(), topLeft) << "the top edge stays put";
        EXPECT_EQ(w.backgroundName(), QString::fromUtf8(row.background));
        EXPECT_EQ(w.Image1->pixmap().size(), row.picture);
        // The label covers the whole window although its picture is 2 pixels smaller in both
        // directions.
        EXPECT_EQ(w.Image1->geometry(), w.rect());
        const QRegion shape = w.mask();
        // A QRect built from two points includes both. For the compact view that is x from 1 to
        // 539 and y from 1 to 345, so column 0 and column 540 lie outside the shape, as the last
        // two checks confirm.
        EXPECT_EQ(shape.boundingRect(), QRect(QPoint(1, 1), QPoint(539, row.shapeBottom - 1)));
        // Rounded corners: the corner pixels are cut away, the edges' middles are kept.
        for (QPoint corner : {QPoint(1, 1), QPoint(539, 1), QPoint(1, row.shapeBottom - 1),
                              QPoint(539, row.shapeBottom - 1), QPoint(3, 3)})
            EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
        // The kept point (11, 1) and the cut point (3, 3) hold the rounding between two limits: a
        // much larger curve would lose the first, a much smaller one would keep the second.
        for (QPoint edge : {QPoint(270, 1), QPoint(1, 150), QPoint(539, 150),
                            QPoint(270, row.shapeBottom - 1), QPoint(11, 1)})
            EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
        EXPECT_FALSE(shape.contains(QPoint(0, 150)));
        EXPECT_FALSE(shape.contains(QPoint(540, 150)));
    }
}

TEST_F(WindowTest, StartsCompactCentredWithTheStationTable) {
    TestedWindow& w = Show<ProbeWindow>();
    EXPECT_EQ(w.size(), QSize(542, 348));
    EXPECT_EQ(w.sizes().windowWidth, 542);
    EXPECT_EQ(w.sizes().compactHeight, 348);
    // The height that the expanded view adds: 348 + 156 = 504, the height in kViews.
    EXPECT_EQ(w.sizes().expandDelta, 156);
    EXPECT_FALSE(w.sizes().expanded);
    // The available geometry leaves out areas such as a task bar, so the window is centred in the
    // usable part of its screen.
    EXPECT_EQ(w.geometry().center(), w.screen()->availableGeometry().center());
    EXPECT_EQ(w.State().stations[0].host, "main.test");
    // A host may carry its port, which stays part of the same string.
    EXPECT_EQ(w.State().stations[1].host, "telecom.test:8080");
    // Station names are kept as the core's bytes and not as QString, so the expected value is
    // written in byte escapes.
    EXPECT_EQ(w.State().stations[3].name, "\xCC\xFA\xCD\xA8");
    // This station has neither name nor host here, and its controls RadioButton4 and Label10 are
    // the two hidden rows of kControls.
    EXPECT_EQ(w.State().stations[4].name, "");
    EXPECT_EQ(w.State().stations[4].host, "");
    // Built on the host of station 0. ProbeWindow's LoadSettings calls SetDefaultCheckPassUrl for
    // it, as no settings file is read.
    EXPECT_EQ(w.State().checkPassUrl, "http://main.test/login/rcheckpass.php");
    EXPECT_EQ(w.announcementUrl(),
              QUrl(QStringLiteral("http://main.test/templates/user/login_ad2.html")));
    EXPECT_EQ(w.WebBrowser1(), nullptr) << "no web engine in these tests";
    EXPECT_TRUE(dialogs->boxes.isEmpty());
}

// ---- Button faces ---------------------------------------------------------------------------

struct FaceRow {
    const char* name;
    // A function and not a pointer, because the table is built before a window exists and each
    // test shows a window of its own.
    std::function<qelv::ImageButton*(TestedWindow&)> image;
    const char* normal;
    const char* pressed;
};

const FaceRow kFaces[] = {
    {"Login", [](TestedWindow& w) { return w.ImageLogin; }, "imglogin", "imglogin2"},
    {"Set", [](TestedWindow& w) { return w.ImageSet; }, "imgset", "imgset2"},
    {"Clear", [](TestedWindow& w) { return w.ImageClear; }, "imgclear", "imgclear2"},
    {"Ping", [](TestedWindow& w) { return w.ImagePing; }, "imgspeed", "imgspeed2"},
};

TEST_F(WindowTest, FacesShowPressedFromPressToRelease) {
    TestedWindow& w = Show<ProbeWindow>();
    for (const FaceRow& row : kFaces) {
        // The right button changes the face as well, although it runs no action;
        // RightButtonRunsNoAction covers that half.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            SCOPED_TRACE(std::string(row.name) + (button == Qt::LeftButton ? " left" : " right"));
            qelv::ImageButton* image = row.image(w);
            // Press and release are sent separately so that the face can be read in between. They
            // go straight to the widget, which is why Clear and Ping can be pressed while the
            // compact view does not show them.
            QTest::mousePress(image, button);
            EXPECT_EQ(image->faceName(), QString::fromUtf8(row.pressed));
            QTest::mouseRelease(image, button);
            EXPECT_EQ(image->faceName(), QString::fromUtf8(row.normal));
            // Only the left button has switched the view here. A second click after the right
            // button would expand the window instead of restoring it.
            if (button == Qt::LeftButton && image == w.ImageSet)
                QTest::mouseClick(w.ImageSet, Qt::LeftButton);  // back to compact
        }
    }
}

TEST_F(WindowTest, LoginRunsWhileThePressedFaceShows) {
    ProbeWindow& w = Show<ProbeWindow>();
    QTest::mouseClick(w.ImageLogin, Qt::LeftButton);
    EXPECT_EQ(w.logins, 1);
    // Fixes the order inside the release: the action runs first and the normal face returns
    // afterwards. Putting the face back first would record "imglogin".
    EXPECT_EQ(w.faceDuringLogin, QStringLiteral("imglogin2"));
    EXPECT_EQ(w.ImageLogin->faceName(), QStringLiteral("imglogin"));
}

struct ActionRow {
    const char* name;
    std::function<qelv::ImageButton*(TestedWindow&)> image;
    // How often its action ran; Advanced: whether the window is expanded.
    std::function<int(const ProbeWindow&)> actions;
    const char* normal;
};

// For Advanced the number is a state and not a count: one action takes it from 0 to 1, while a
// second would take it back to 0 and make the difference 0.
const ActionRow kActions[] = {
    {"Login", [](TestedWindow& w) { return w.ImageLogin; },
     [](const ProbeWindow& w) { return w.logins; }, "imglogin"},
    {"Set", [](TestedWindow& w) { return w.ImageSet; },
     [](const ProbeWindow& w) { return w.sizes().expanded ? 1 : 0; }, "imgset"},
    {"Clear", [](TestedWindow& w) { return w.ImageClear; },
     [](const ProbeWindow& w) { return w.clearClicks; }, "imgclear"},
    {"Ping", [](TestedWindow& w) { return w.ImagePing; },
     [](const ProbeWindow& w) { return w.pingClicks; }, "imgspeed"},
    {"Help", [](TestedWindow& w) { return w.ImageHelp; },
     [](const ProbeWindow& w) { return w.helpClicks; }, "imghelp"},
};

// The second press of a double-click shows the pressed face as any press does, but its release
// runs no second action.
TEST_F(WindowTest, DoubleClickIsOneAction) {
    ProbeWindow& w = Show<ProbeWindow>();
    for (const ActionRow& row : kActions) {
        SCOPED_TRACE(row.name);
        qelv::ImageButton* image = row.image(w);
        // Clear and Ping lie in the part that the expanded view uncovers.
        if (image == w.ImageClear || image == w.ImagePing)
            QTest::mouseClick(w.ImageSet, Qt::LeftButton);
        // Taken after the click that may have expanded the window, so that only the double-click
        // lies between the two readings.
        const int before = row.actions(w);
        int presses = 0;
        const QMetaObject::Connection counted =
            QObject::connect(image, &qelv::ImageButton::mouseDown, &w, [&] { ++presses; });
        // Sent to the native window, so Qt itself finds the widget under the point and the face
        // must really be uncovered. ImagePing's centre (29, 9) inside PanelPing at (350, 369)
        // becomes (379, 378) in the window.
        QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {},
                           image->mapTo(&w, image->rect().center()));
        // The slot writes to a variable of this loop pass. Left connected, a later click on
        // ImageSet in another pass would write to a variable that no longer exists.
        QObject::disconnect(counted);
        EXPECT_EQ(row.actions(w) - before, 1);
        EXPECT_EQ(presses, 2) << "each press shows the pressed face";
        EXPECT_EQ(image->faceName(), QString::fromUtf8(row.normal));
        // The Advanced, Clear and Ping rows end expanded. Going back to compact gives the next row
        // the start it expects, as Clear and Ping click Advanced without looking at the current
        // view.
        if (w.sizes().expanded) QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    }
}

TEST_F(WindowTest, RightButtonRunsNoAction) {
    ProbeWindow& w = Show<ProbeWindow>();
    QTest::mouseClick(w.ImagePing, Qt::RightButton);
    QTest::mouseClick(w.ImageLogin, Qt::RightButton);
    EXPECT_EQ(w.pingClicks, 0);
    EXPECT_EQ(w.logins, 0);
    // The same face answers the left button, which shows that the zero above comes from the button
    // used and not from an event that missed.
    QTest::mouseClick(w.ImagePing, Qt::LeftButton);
    EXPECT_EQ(w.pingClicks, 1);
}

TEST_F(WindowTest, ReleaseOutsideTheFaceIsNoClick) {
    ProbeWindow& w = Show<ProbeWindow>();
    QTest::mousePress(w.ImageLogin, Qt::LeftButton);
    // The face is 74 pixels wide, so x = 200 is well outside it. The event still goes to the
    // widget that took the press, as Qt does while a button is held.
    QTest::mouseRelease(w.ImageLogin, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(w.logins, 0);
    // The face returns to normal even though no action ran, so a press that is dragged away does
    // not leave it looking pressed.
    EXPECT_EQ(w.ImageLogin->faceName(), QStringLiteral("imglogin"));
}

TEST_F(WindowTest, DisabledFaceDoesNotChangeNorMoveTheWindow) {
    ProbeWindow& w = Show<ProbeWindow>();
    // Ping starts at y = 369, below the compact height of 348, and the events below go through the
    // native window, so the view must be expanded first.
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    ASSERT_TRUE(w.sizes().expanded);
    w.ImagePing->setEnabled(false);
    const QPoint start = w.pos();
    const QPoint at = w.PanelPing->geometry().center();
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.ImagePing->faceName(), QStringLiteral("imgspeed"));
    // The same distance moves the window when the drag starts on the background; over a disabled
    // face the window must stay put.
    QTest::mouseMove(w.windowHandle(), at + QPoint(40, 30));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at + QPoint(40, 30));
    EXPECT_EQ(w.ImagePing->faceName(), QStringLiteral("imgspeed"));
    EXPECT_EQ(w.pingClicks, 0);
    EXPECT_EQ(w.pos(), start);
}

TEST_F(WindowTest, EnterInTheEditBoxesPressesLogin) {
    ProbeWindow& w = Show<ProbeWindow>();
    // Qt has two codes for the key: Key_Return for the main one and Key_Enter for the one on the
    // number pad. Each box gets one of them, and each must log in once.
    QTest::keyClick(w.edUser, Qt::Key_Return);
    QTest::keyClick(w.edPass, Qt::Key_Enter);
    EXPECT_EQ(w.logins, 2);
    EXPECT_EQ(w.faceDuringLogin, QStringLiteral("imglogin2"));
    EXPECT_EQ(w.ImageLogin->faceName(), QStringLiteral("imglogin"));
}

// ---- Dragging -------------------------------------------------------------------------------

struct DragRow {
    const char* name;
    std::function<QPoint(TestedWindow&)> at;  // in window coordinates
    bool moves;
};

// The points are valid in the compact view. Labels move the window because they let the mouse
// through; the edit box, the check box and the face keep the press for themselves.
const DragRow kDrags[] = {
    {"background", [](TestedWindow&) { return QPoint(300, 60); }, true},
    {"labelOnTheSurface", [](TestedWindow& w) { return w.Label2->geometry().center(); }, true},
    {"versionLabel", [](TestedWindow& w) { return w.Label9->geometry().center(); }, true},
    {"editBox", [](TestedWindow& w) { return w.edUser->geometry().center(); }, false},
    {"checkBox", [](TestedWindow& w) { return w.cbSavePass->geometry().center(); }, false},
    {"faceButton", [](TestedWindow& w) { return w.PanelSet->geometry().center(); }, false},
};

// On Windows the system's own move loop takes a drag and ends only with the real mouse, so there
// the driven login under Wine drags the window instead.
#ifndef Q_OS_WIN
TEST_F(WindowTest, DraggingBySurfaceMovesTheWindow) {
    TestedWindow& w = Show<ProbeWindow>();
    for (const DragRow& row : kDrags) {
        SCOPED_TRACE(row.name);
        // Read again for each row, since the rows before may have moved the window.
        const QPoint start = w.pos();
        const QPoint at = row.at(w);
        const QPoint by(40, 30);
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseMove(w.windowHandle(), at + by);
        // Event points are relative to the window, which may have moved under the pointer. From
        // (300, 60) the pointer goes to (340, 90); once the window has followed by (40, 30), the
        // same spot on the screen is (300, 60) again. If the window stayed, nothing is subtracted.
        QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at + by - (w.pos() - start));
        EXPECT_EQ(w.pos(), row.moves ? start + by : start);
        // The name is a plain character pointer, so one side is made a std::string to compare the
        // text and not the addresses. The click is needed only if the drag ended up switching the
        // view.
        if (row.name == std::string("faceButton") && w.sizes().expanded)
            QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    }
}
#endif

TEST_F(WindowTest, PressOnAnEditBoxPutsTheCaretThere) {
    TestedWindow& w = Show<ProbeWindow>();
    w.edUser->setText(QStringLiteral("abcdefgh"));
    // Starts the caret at the other end, so that position 8 can only come from the click.
    w.edUser->setCursorPosition(0);
    // A widget has the focus only in an active window, so without this the focus check below would
    // say nothing about the click.
    ASSERT_TRUE(Activate(w));
    // Two pixels from the right edge is past the end of the eight letters, so the caret lands
    // behind the last one.
    QTest::mouseClick(w.edUser, Qt::LeftButton, {}, QPoint(w.edUser->width() - 2, 7));
    EXPECT_TRUE(w.edUser->hasFocus());
    EXPECT_EQ(w.edUser->cursorPosition(), 8);
}

TEST_F(WindowTest, ClickOnRememberLabelTogglesTheBoxButDragDoesNot) {
    TestedWindow& w = Show<ProbeWindow>();
    const QPoint at = w.Label4->geometry().center();
    ASSERT_FALSE(w.cbSavePass->isChecked());
    // The label itself gets no mouse events, so the click goes to the window, which has to
    // recognise the label's place.
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(w.cbSavePass->isChecked());
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.cbSavePass->isChecked());
#ifndef Q_OS_WIN  // the system's move loop, as above
    const QPoint start = w.pos();
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseMove(w.windowHandle(), at + QPoint(30, 30));
    // The window has followed by (30, 30), so the release falls on the same window point as the
    // press. Those two points alone look like a click; only the movement between them tells a
    // drag, which must leave the box alone.
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.cbSavePass->isChecked());
    EXPECT_EQ(w.pos(), start + QPoint(30, 30));
#endif
}

// ---- Hit test: which points of the window move it -------------------------------------------

struct HitRow {
    const char* name;
    std::function<QPoint(TestedWindow&)> at;  // in window coordinates, expanded view
    TestedWindow::HitTest answer;
};

// The last pixel that still belongs to the control: for cbSaveSet at (437, 372) with 12 by 14
// pixels it is (448, 385). The point is a window coordinate only for controls that lie directly on
// the window.
QPoint BottomRightOf(QWidget* control) { return control->geometry().bottomRight(); }

// Caption marks the points that move the window, Client those that a control keeps, and Nowhere
// those outside the shape, including the corner (1, 1) that the mask cuts away inside the window's
// rectangle.
const HitRow kHits[] = {
    {"background", [](TestedWindow&) { return QPoint(300, 60); }, TestedWindow::HitTest::Caption},
    {"label", [](TestedWindow& w) { return w.Label12->geometry().center(); },
     TestedWindow::HitTest::Caption},
    {"rememberLabel", [](TestedWindow& w) { return w.Label4->geometry().center(); },
     TestedWindow::HitTest::Caption},
    {"editBox", [](TestedWindow& w) { return w.edPass->geometry().center(); },
     TestedWindow::HitTest::Client},
    {"checkBoxCorner", [](TestedWindow& w) { return BottomRightOf(w.cbSaveSet); },
     TestedWindow::HitTest::Client},
    {"radioButtonCorner", [](TestedWindow& w) { return BottomRightOf(w.RadioButton2); },
     TestedWindow::HitTest::Client},
    {"dropDown", [](TestedWindow& w) { return w.ComboBox1->geometry().center(); },
     TestedWindow::HitTest::Client},
    {"latencyList", [](TestedWindow& w) { return w.ListViewPing->geometry().center(); },
     TestedWindow::HitTest::Client},
    {"face", [](TestedWindow& w) { return w.PanelHelp->geometry().center(); },
     TestedWindow::HitTest::Client},
    {"cutCorner", [](TestedWindow&) { return QPoint(1, 1); }, TestedWindow::HitTest::Nowhere},
    {"outside", [](TestedWindow& w) { return QPoint(w.width() + 5, 10); },
     TestedWindow::HitTest::Nowhere},
};

TEST_F(WindowTest, HitTestAnswersCaptionOnlyOnTheWindowsOwnSurface) {
    TestedWindow& w = Show<ProbeWindow>();
    // Several points, such as the list at y = 395 and the drop-down at y = 368, lie below the
    // compact view.
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    ASSERT_TRUE(w.sizes().expanded);
    for (const HitRow& row : kHits) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(w.WMNCHitTest(row.at(w)), row.answer);
    }
}

struct ControlPressRow {
    const char* name;
    std::function<QWidget*(TestedWindow&)> control;
    // Empty by default and tested before the call, as calling an empty std::function throws. What
    // it changes lasts for the rest of the test, so the row that disables edUser stands last.
    std::function<void(TestedWindow&)> prepare = {};
};

// A control takes the mouse over its whole place, even where it does nothing with a press.
const ControlPressRow kControlPresses[] = {
    {"checkBoxCorner", [](TestedWindow& w) { return w.cbSaveSet; }},
    {"radioButtonCorner", [](TestedWindow& w) { return w.RadioButton1; }},
    {"disabledEditBox", [](TestedWindow& w) { return w.edUser; },
     [](TestedWindow& w) { w.edUser->setEnabled(false); }},
};

TEST_F(WindowTest, PressOnAControlNeverMovesTheWindow) {
    TestedWindow& w = Show<ProbeWindow>();
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    ASSERT_TRUE(w.sizes().expanded);
    for (const ControlPressRow& row : kControlPresses) {
        SCOPED_TRACE(row.name);
        if (row.prepare) row.prepare(w);
        const QPoint start = w.pos();
        const QPoint at = BottomRightOf(row.control(w));
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseMove(w.windowHandle(), at + QPoint(40, 30));
        // The release needs no correction for a moved window, unlike in the drag test, because
        // here the window is expected not to move.
        QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at + QPoint(40, 30));
        EXPECT_EQ(w.pos(), start);
    }
}

// ---- Keys and wheel -------------------------------------------------------------------------

void WheelDown(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    // An angle of -120 is one notch of an ordinary wheel towards the user. The pixel distance
    // stays empty, as it does for a mouse without fine scrolling.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered at once and straight to the widget, whether or not it has the focus, so ignoring
    // the wheel is left to the widget.
    QApplication::sendEvent(widget, &event);
}

TEST_F(WindowTest, BrowserListTakesTheWheelOnlyWithFocus) {
    TestedWindow& w = Show<ProbeWindow>();
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    // Puts the focus on another control first, so the drop-down cannot have it by chance during
    // the first turn.
    w.edUser->setFocus();
    ASSERT_EQ(w.ComboBox1->currentIndex(), 0);
    WheelDown(w.ComboBox1);
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(u'|').toStdString();
    // With focus the wheel picks the next entry, the dialog's command here (cancelled).
    ASSERT_TRUE(Activate(w));
    w.ComboBox1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(w.ComboBox1->hasFocus());
    WheelDown(w.ComboBox1);
    // Must stop the test on failure, because the next line reads the first entry of the list.
    ASSERT_EQ(dialogs->boxes.size(), 1);
    EXPECT_TRUE(dialogs->boxes[0].startsWith(QStringLiteral("open:")));
    // The wheel had moved on to entry 1; cancelling the dialog must bring back the earlier choice.
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
}

// ---- Start-up order and the error report -----------------------------------------------------

struct ShowRow {
    const char* name;
    const char* failAt = "";
    const char* abortAt = "";
    int storedBrowserIndex = 0;
    // The whole expected list in order, including the step that fails; steps after it must be
    // absent.
    QStringList steps;
    QStringList boxes{};
    // Whether the announcement's URL is set in the end. It is false in the rows that stop before
    // LoadAnnouncement and stays true when a later step fails.
    bool announcement = true;
};

// These strings must be defined above kShows: globals in one file are initialised in order, and
// the table copies them.
const QString kSettings = QStringLiteral("LoadSettings");
const QString kPcId = QStringLiteral("SetPcId");
const QString kPane = QStringLiteral("LoadAnnouncement");
const QString kPing = QStringLiteral("StartPingRound");
const QString kType = QStringLiteral("SetPcType");
// What the recording dialogs hold for Step's exception: a prefix for the kind of box, the message,
// and the added full stop.
const QString kError = QStringLiteral("error:Coding table entry not found.");

// The stored browser decides whether a check takes place: 0 and 1 run none, while 2 and 3 add
// CheckBrowserExists between the ping round and SetPcType.
const ShowRow kShows[] = {
    {.name = "allSteps", .steps = {kSettings, kPcId, kPane, kPing, kType}},
    {.name = "ieKeepsNoCheck",
     .storedBrowserIndex = 1,
     .steps = {kSettings, kPcId, kPane, kPing, kType}},
    {.name = "chosenBrowserChecked",
     .storedBrowserIndex = 2,
     .steps = {kSettings, kPcId, kPane, kPing, QStringLiteral("CheckBrowserExists(2)"), kType}},
    {.name = "settingsFail",
     .failAt = "LoadSettings",
     .steps = {kSettings},
     .boxes = {kError},
     .announcement = false},
    {.name = "identityFails",
     .failAt = "SetPcId",
     .steps = {kSettings, kPcId},
     .boxes = {kError},
     .announcement = false},
    {.name = "pingFails",
     .failAt = "StartPingRound",
     .steps = {kSettings, kPcId, kPane, kPing},
     .boxes = {kError}},
    {.name = "browserCheckFails",
     .failAt = "CheckBrowserExists(3)",
     .storedBrowserIndex = 3,
     .steps = {kSettings, kPcId, kPane, kPing, QStringLiteral("CheckBrowserExists(3)")},
     .boxes = {kError}},
    {.name = "silentAbort",
     .abortAt = "SetPcId",
     .steps = {kSettings, kPcId},
     .announcement = false},
};

// googletest finds this by the type of its argument and prints the row's name; otherwise it would
// dump the bytes of the struct.
void PrintTo(const ShowRow& row, std::ostream* os) { *os << row.name; }

// WindowTest is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second fixture base.
class FormShowTest : public WindowTest, public testing::WithParamInterface<ShowRow> {};

TEST_P(FormShowTest, RunsItsStepsInOrderAndAnErrorEndsIt) {
    const ShowRow& row = GetParam();
    // The failure and the stored index have to be in place before the start-up steps run, so they
    // are set in a callback and not on the returned window.
    ProbeWindow& w = Show<ProbeWindow>(TestConfig(), [&row](ProbeWindow& shown) {
        shown.failAt = QString::fromUtf8(row.failAt);
        shown.abortAt = QString::fromUtf8(row.abortAt);
        shown.storedBrowserIndex = row.storedBrowserIndex;
    });
    EXPECT_EQ(w.steps, row.steps);
    EXPECT_EQ(dialogs->boxes, row.boxes);
    EXPECT_EQ(!w.announcementUrl().isEmpty(), row.announcement);
    // The window comes up in any case, laid out, compact and centred.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(542, 348));
    EXPECT_EQ(w.backgroundName(), QStringLiteral("J01"));
    EXPECT_EQ(w.edUser->geometry(), QRect(63, 276, 100, 15));
    EXPECT_EQ(w.geometry().center(), w.screen()->availableGeometry().center());
    // And it goes on working.
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    // Shows that an error in the start-up leaves the window usable: Advanced still switches the
    // view.
    EXPECT_TRUE(w.sizes().expanded);
}

INSTANTIATE_TEST_SUITE_P(Steps, FormShowTest, testing::ValuesIn(kShows),
                         [](const testing::TestParamInfo<ShowRow>& p) {
                             // googletest builds the test's name from this, so row names must be
                             // unique and made of letters, digits and underscores only.
                             return std::string(p.param.name);
                         });

TEST_F(WindowTest, AHandlerErrorShowsTheBoxAndTheWindowGoesOn) {
    ProbeWindow& w = Show<ProbeWindow>();
    EXPECT_FALSE(w.RunHandler([] { throw std::runtime_error("disk full"); }));
    // Reported as a failure like a real error but without a box, which is why three failing
    // handlers leave only two entries in the list below.
    EXPECT_FALSE(w.RunHandler([] { throw qelv::SilentAbort{}; }));
    // Core texts are GBK: "验证失败！".
    EXPECT_FALSE(
        w.RunHandler([] { throw std::runtime_error("\xD1\xE9\xD6\xA4\xCA\xA7\xB0\xDC\xA3\xA1"); }));
    EXPECT_TRUE(w.RunHandler([] {}));
    // The extra brackets keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(dialogs->boxes, (QStringList{QStringLiteral("error:disk full."),
                                           QStringLiteral("error:验证失败！.")}));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, CloseButtonClosesTheWindow) {
    TestedWindow& w = Show<ProbeWindow>();
    QTest::mouseClick(w.ImageClose, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// ---- A close during a login -----------------------------------------------------------------

struct WindowActionRow {
    const char* name;
    std::function<void(TestedWindow&)> act;
};

void PrintTo(const WindowActionRow& row, std::ostream* os) { *os << row.name; }

// Does without WindowFixture, since each test needs a login of its own whose reply can be held
// back.
class CloseDuringLogin : public testing::TestWithParam<WindowActionRow> {};

// A close while the check-pass request waits ends the program as the session's end does: saved at
// once, exit status 0, and nothing that the late reply asks for (a notice, pages) happens.
TEST_P(CloseDuringLogin, EndsTheProgramSavedAndOpensNothing) {
    // Shared with the login, so the test can still read the recorded boxes at the end.
    auto dialogs = std::make_shared<RecordingDialogs>();
    // The reply asks for both a notice and a page, so if it were acted on after the close, it
    // would leave a trace in the boxes or in the launcher.
    HeldLogin login(
        "<!-----begin----->finish:info=hello,login_url=http://main.test/login/rlogins.php,"
        "open_url=http://main.test/news.php<!-----end----->",
        dialogs);
    // Declared after the login, so the window is destroyed first, while what it was built from
    // still exists.
    const std::unique_ptr<TestedWindow> shown = login.ShowWindow();
    TestedWindow& window = *shown;
    // From the fetch's worker: the close comes while the reply is awaited.
    login.http->onFetch = [&window, act = GetParam().act](std::string_view) {
        // With the window as context the call runs in the window's thread. The fetch runs on a
        // worker, from which widgets must not be touched.
        QTimer::singleShot(0, &window, [&window, act] { act(window); });
    };
    // Only queued here; the click happens once the event loop below is running.
    QTimer::singleShot(0, &window,
                       [&window] { QTest::mouseClick(window.ImageLogin, Qt::LeftButton); });
    const int code = RunUntilTheProgramEnds();
    // Lets the held reply go only after the program's end, so that the checks below cover a reply
    // that comes too late.
    login.http->Release();

    EXPECT_EQ(code, 0);
    // Read through a newly made settings object, which shows that the value was really stored and
    // not just held in memory. "(none)" would mean that the key was never written.
    EXPECT_EQ(qelv::CreateSettingsFile(login.probes->settingsFolder)
                  ->Load()
                  .ReadString("setup", "user", "(none)"),
              "judy");
    // The text after << is evaluated only when the check fails, and then the list has a first
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(login.launcher->opened.empty()) << login.launcher->opened.front();
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
}

// The two ways end the window differently: one clicks the close face drawn inside it, the other
// closes the native window as the system would.
INSTANTIATE_TEST_SUITE_P(
    Window, CloseDuringLogin,
    testing::Values(WindowActionRow{"ByTheCloseFace",
                                    [](TestedWindow& w) {
                                        QTest::mouseClick(
                                            w.windowHandle(), Qt::LeftButton, {},
                                            w.ImageClose->mapTo(&w, w.ImageClose->rect().center()));
                                    }},
                    WindowActionRow{"ByTheWindowManager",
                                    [](TestedWindow& w) { w.windowHandle()->close(); }}),
    [](const testing::TestParamInfo<WindowActionRow>& row) { return row.param.name; });

// ---- Stations -------------------------------------------------------------------------------

TEST_F(WindowTest, RadioButtonsChooseTheStation) {
    ProbeWindow& w = Show<ProbeWindow>();
    // A copy and not a reference, so that the comparison in the loop would notice a change to the
    // window's own table.
    const auto stations = w.State().stations;
    EXPECT_TRUE(w.RadioButton0->isChecked());
    EXPECT_EQ(w.State().siteIndex, 0);
    struct Row {
        const char* name;
        std::function<void()> act;
        int siteIndex;
    };
    // The rows form one sequence, each starting from the station the row before left. A hidden
    // button can still be chosen by code, which gives 4, and a sender that is no station button
    // falls back to 0, visible because the row before chose 2.
    const Row rows[] = {
        {"clickTietong", [&] { QTest::mouseClick(w.RadioButton3, Qt::LeftButton); }, 3},
        {"clickCheckedAgain", [&] { QTest::mouseClick(w.RadioButton3, Qt::LeftButton); }, 3},
        {"pressOnLabelSelectsNothing",
         [&] {
             QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.Label5->geometry().center());
         },
         3},
        {"clickTelecom", [&] { QTest::mouseClick(w.RadioButton1, Qt::LeftButton); }, 1},
        {"storedHiddenStation", [&] { w.RadioButton4->setChecked(true); }, 4},
        {"clickMain", [&] { QTest::mouseClick(w.RadioButton0, Qt::LeftButton); }, 0},
        {"clickNetcom", [&] { QTest::mouseClick(w.RadioButton2, Qt::LeftButton); }, 2},
        {"otherSender", [&] { w.RadioButtonClick(w.ComboBox1); }, 0},
    };
    // The click on Label5 goes through the native window, and the middle of that label lies below
    // the compact view.
    if (!w.sizes().expanded) QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(w.State().siteIndex, row.siteIndex);
        // Choosing a station may change only the index; names and hosts stay as they were.
        for (std::size_t i = 0; i < stations.size(); ++i) {
            EXPECT_EQ(w.State().stations[i].name, stations[i].name);
            EXPECT_EQ(w.State().stations[i].host, stations[i].host);
        }
    }
    // Choosing the hidden station earlier must not have made its button or its label appear.
    EXPECT_TRUE(w.RadioButton4->isHidden());
    EXPECT_TRUE(w.Label10->isHidden());
}

}  // namespace
