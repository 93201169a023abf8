#include "ui/main.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>
#include <iostream>
#include <optional>

#include "core/pages.h"
#include "core/stations.h"
#include "ui/gbk.h"
#include "ui/image_resources.h"
#include "ui/session_dialogs.h"
#include "ui/titles.h"
#include "ui/window_shape.h"

namespace qelv {

namespace {

constexpr int kCornerEllipse = 20;

// SimSun where the system has it, else an installed CJK font.
QString UiFontFamily() {
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"SimSun", "宋体", "NSimSun", "Noto Sans CJK SC",
                                 "WenQuanYi Micro Hei", "Noto Serif CJK SC"}) {
            const QString candidate = QString::fromUtf8(name);
            if (installed.contains(candidate, Qt::CaseInsensitive)) return candidate;
        }
        return QApplication::font().family();
    }();
    return family;
}

QFont UiFont(int pixelSize) {
    QFont font(UiFontFamily());
    font.setPixelSize(pixelSize);
    return font;
}

// 9 pt and 10 pt on the design's 96 dpi.
constexpr int k9pt = 12;
constexpr int k10pt = 13;

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// The password box shows "*" for each character, whatever the style's own choice.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

TwinMain::TwinMain(const Config& configuration, Services injected, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      config(configuration),
      services(std::move(injected)) {
    CheckServices(services);
    m_dialogs = std::make_shared<SessionDialogs>(services.dialogs, std::cerr);
    services.dialogs = m_dialogs;
    setWindowTitle(ApplicationTitle());
    setAccessibleName(WindowCaption());
    m_stations = new QButtonGroup(this);
    setObjectName(QStringLiteral("winMain"));
    setFont(UiFont(k9pt));
    resize(535, 496);
    CreateControls();
    FormCreate();
}

TwinMain::~TwinMain() = default;

namespace {

// Where a row's control lives: made into its member and found there again. A face is two: an
// image button on its panel.
struct ControlMember {
    // Makes the control and returns the one the user works (a face's image).
    QWidget* (*make)(TwinMain& window, const ControlRow& row);
    // The one the row's place moves (a face's panel).
    QWidget* (*placed)(const TwinMain& window);
    ImageButton* (*face)(const TwinMain& window) = nullptr;
};

// Left and top in the window, then width and height; width 0: sized to its text.
struct Place {
    int left;
    int top;
    int width = 0;
    int height = 0;
};

}  // namespace

// One control of the design and everything that sets it apart, in the order the form makes them:
// the Tab order, and each lies above those before it.
struct ControlRow {
    ControlMember control;
    const char* name;       // a face's panel and image: "Panel" and "Image" followed by it
    int station = -1;       // a station's radio button: the station it chooses
    const char* text = "";  // a label's caption, an edit box's design text
    const char* hint = "";
    // Set by the show handler, with the font's pixel size (0: the window's font).
    std::optional<Place> place = std::nullopt;
    int pixelSize = 0;
    void (*look)(QWidget& control) = nullptr;  // what no other control of its kind has
    // What a screen reader says of it, in the words its caption or hint shows.
    const char* accessibleName = nullptr;
    const char* description = nullptr;
    // For a caption: the control beside it, which screen readers on Linux name by it (a combo
    // box's name there is its current entry).
    QWidget* (*captionOf)(const TwinMain& window) = nullptr;
    bool hidden = false;
    // A face: its pictures (pressed: none for a face that never changes), what a left click
    // runs, and what a press runs once the pressed face shows.
    const char* face = nullptr;
    const char* pressedFace = nullptr;
    void (TwinMain::*click)() = nullptr;
    void (TwinMain::*press)(Qt::MouseButton button, Qt::KeyboardModifiers shift) = nullptr;
};

namespace {

QLabel* NewLabel(TwinMain& window, const ControlRow& row) {
    auto* label = new QLabel(QString::fromUtf8(row.text), &window);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setMargin(0);
    label->setIndent(0);
    SetColor(label, QPalette::WindowText, Qt::white);
    if (row.captionOf) label->setBuddy(row.captionOf(window));
    return label;
}

QLabel* NewImage(TwinMain& window, const ControlRow& row) {
    QLabel* image = NewLabel(window, row);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return image;
}

QLineEdit* NewEdit(TwinMain& window, const ControlRow& row) {
    auto* edit = new QLineEdit(QString::fromUtf8(row.text), &window);
    edit->setFrame(false);
    return edit;
}

QLineEdit* NewPasswordEdit(TwinMain& window, const ControlRow& row) {
    QLineEdit* edit = NewEdit(window, row);
    auto* starStyle = new StarPasswordStyle;
    starStyle->setParent(edit);
    edit->setStyle(starStyle);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QCheckBox* NewCheckBox(TwinMain& window, const ControlRow&) {
    auto* box = new QCheckBox(&window);
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QRadioButton* NewRadio(TwinMain& window, const ControlRow&) {
    auto* radio = new QRadioButton(&window);
    radio->setCursor(Qt::PointingHandCursor);
    radio->setAutoFillBackground(true);
    SetColor(radio, QPalette::Window, QColor(85, 91, 165));
    return radio;
}

QComboBox* NewComboBox(TwinMain& window, const ControlRow&) {
    auto* list = new QComboBox(&window);
    list->setFocusPolicy(Qt::ClickFocus);
    list->addItem(QStringLiteral("Internet Explorer"));
    list->addItem(QStringLiteral("选择其它浏览器"));
    // The window keeps the wheel from it while it has no focus.
    list->installEventFilter(&window);
    return list;
}

QTreeWidget* NewListView(TwinMain& window, const ControlRow&) {
    auto* list = new QTreeWidget(&window);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setFrameShape(QFrame::NoFrame);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(253, 217, 203));
    palette.setColor(QPalette::AlternateBase, QColor(253, 217, 203));
    list->setPalette(palette);
    return list;
}

void SkyBlue(QWidget& control) {
    control.setAutoFillBackground(true);
    SetColor(&control, QPalette::Window, QColor(166, 202, 240));
}

void VersionLook(QWidget& control) {
    SetColor(&control, QPalette::WindowText, Qt::black);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    arial.setBold(true);
    control.setFont(arial);
}

template <auto member>
QWidget* Get(const TwinMain& window) {
    return window.*member;
}

// A control of the kind New in its member, named by its row.
template <auto member, auto New>
constexpr ControlMember Control{
    .make = [](TwinMain& window, const ControlRow& row) -> QWidget* {
        QWidget* control = window.*member = New(window, row);
        control->setObjectName(QString::fromUtf8(row.name));
        return control;
    },
    .placed = Get<member>,
};

// An image face on its panel.
template <auto panelMember, auto imageMember>
constexpr ControlMember Face{
    .make = [](TwinMain& window, const ControlRow& row) -> QWidget* {
        QFrame* panel = window.*panelMember = new QFrame(&window);
        panel->setObjectName(QStringLiteral("Panel") + QString::fromUtf8(row.name));
        panel->setFrameShape(QFrame::NoFrame);
        // A press on a disabled face must not fall through and drag the window.
        panel->setAttribute(Qt::WA_NoMousePropagation);
        ImageButton* image = window.*imageMember = new ImageButton(panel);
        image->setObjectName(QStringLiteral("Image") + QString::fromUtf8(row.name));
        image->setCursor(Qt::PointingHandCursor);
        image->SetFaces(QString::fromUtf8(row.face), QString::fromUtf8(row.pressedFace));
        return image;
    },
    .placed = Get<panelMember>,
    .face = [](const TwinMain& window) { return window.*imageMember; },
};

}  // namespace

std::span<const ControlRow> TwinMain::ControlRows() {
    using W = TwinMain;
    // Image1 first, so that it lies under every other control.
    static const ControlRow rows[] = {
        {.control = Control<&W::Image1, NewImage>, .name = "Image1"},
        {.control = Control<&W::edUser, NewEdit>,
         .name = "edUser",
         .text = "qelv",
         .place = Place{63, 276, 100, 15},
         .pixelSize = k9pt,
         .accessibleName = "帐号"},
        {.control = Control<&W::edPass, NewPasswordEdit>,
         .name = "edPass",
         .place = Place{211, 276, 100, 15},
         .pixelSize = k9pt,
         .accessibleName = "密码"},
        {.control = Control<&W::cbSavePass, NewCheckBox>,
         .name = "cbSavePass",
         .place = Place{339, 277, 12, 14},
         .look = SkyBlue,
         .accessibleName = "记住密码"},
        {.control = Control<&W::Label4, NewLabel>,
         .name = "Label4",
         .text = "记住密码",
         .place = Place{360, 278},
         .pixelSize = k9pt,
         .captionOf = Get<&W::cbSavePass>},
        {.control = Control<&W::Label3, NewLabel>,
         .name = "Label3",
         .text = "密码",
         .place = Place{179, 277},
         .pixelSize = k10pt,
         .captionOf = Get<&W::edPass>},
        {.control = Control<&W::Label2, NewLabel>,
         .name = "Label2",
         .text = "帐号",
         .place = Place{31, 277},
         .pixelSize = k10pt,
         .captionOf = Get<&W::edUser>},
        {.control = Control<&W::ComboBox1, NewComboBox>,
         .name = "ComboBox1",
         .hint = "选择浏览器",
         .place = Place{100, 368, 149, 20},
         .pixelSize = k9pt,
         .accessibleName = "浏览器类型",
         .description = "选择浏览器"},
        // The hints of Login and Advanced are English; a screen reader would read them as
        // descriptions.
        {.control = Face<&W::PanelLogin, &W::ImageLogin>,
         .name = "Login",
         .hint = "Login",
         .place = Place{434, 270, 74, 19},
         .accessibleName = "登录",
         .description = "用帐号和密码登录",
         .face = "imglogin",
         .pressedFace = "imglogin2",
         .click = &W::actLoginExecute},
        {.control = Face<&W::PanelSet, &W::ImageSet>,
         .name = "Set",
         .hint = "Advanced",
         .place = Place{434, 296, 74, 19},
         .accessibleName = "高级设置",
         .description = "显示或隐藏测速和浏览器设置",
         .face = "imgset",
         .pressedFace = "imgset2",
         .click = &W::ImageSetClick,
         .press = &W::ImageSetMouseDown},
        {.control = Face<&W::PanelClose, &W::ImageClose>,
         .name = "Close",
         .hint = "退出",
         .place = Place{488, 24, 17, 17},
         .accessibleName = "退出",
         .face = "imgclose",
         .click = &W::actCloseExecute},
        {.control = Control<&W::Label12, NewLabel>,
         .name = "Label12",
         .text = "浏览器类型",
         .place = Place{31, 374},
         .pixelSize = k9pt,
         .captionOf = Get<&W::ComboBox1>},
        {.control = Face<&W::PanelHelp, &W::ImageHelp>,
         .name = "Help",
         .hint = "帮助",
         .place = Place{464, 24, 17, 17},
         .accessibleName = "帮助",
         .face = "imghelp",
         .click = &W::actHelpExecute},
        {.control = Face<&W::PanelClear, &W::ImageClear>,
         .name = "Clear",
         .hint = "清除不用的浏览器",
         .place = Place{260, 369, 59, 19},
         .accessibleName = "删除",
         .description = "清除不用的浏览器",
         .face = "imgclear",
         .pressedFace = "imgclear2",
         .click = &W::ImgClearClick},
        {.control = Face<&W::PanelPing, &W::ImagePing>,
         .name = "Ping",
         .place = Place{350, 369, 59, 19},
         .accessibleName = "测速",
         .description = "测量到各主站的网络延时",
         .face = "imgspeed",
         .pressedFace = "imgspeed2",
         .click = &W::ImagePingClick},
        {.control = Control<&W::ListViewPing, NewListView>,
         .name = "ListViewPing",
         .place = Place{31, 395, 475, 83},
         .pixelSize = k9pt,
         .accessibleName = "网络延时",
         .description = "各主站的网络延时"},
        {.control = Control<&W::RadioButton0, NewRadio>,
         .name = "RadioButton0",
         .station = 0,
         .place = Place{32, 346, 14, 14},
         .accessibleName = "主站"},
        {.control = Control<&W::RadioButton1, NewRadio>,
         .name = "RadioButton1",
         .station = 1,
         .place = Place{90, 346, 14, 14},
         .accessibleName = "电信"},
        {.control = Control<&W::RadioButton2, NewRadio>,
         .name = "RadioButton2",
         .station = 2,
         .place = Place{149, 346, 14, 14},
         .accessibleName = "网通"},
        {.control = Control<&W::RadioButton3, NewRadio>,
         .name = "RadioButton3",
         .station = 3,
         .place = Place{208, 346, 14, 14},
         .accessibleName = "铁通"},
        {.control = Control<&W::Label1, NewLabel>,
         .name = "Label1",
         .text = "主站",
         .place = Place{50, 347},
         .pixelSize = k9pt,
         .captionOf = Get<&W::RadioButton0>},
        {.control = Control<&W::Label5, NewLabel>,
         .name = "Label5",
         .text = "电信",
         .place = Place{108, 347},
         .pixelSize = k9pt,
         .captionOf = Get<&W::RadioButton1>},
        {.control = Control<&W::Label6, NewLabel>,
         .name = "Label6",
         .text = "网通",
         .place = Place{167, 347},
         .pixelSize = k9pt,
         .captionOf = Get<&W::RadioButton2>},
        {.control = Control<&W::Label7, NewLabel>,
         .name = "Label7",
         .text = "铁通",
         .place = Place{226, 347},
         .pixelSize = k9pt,
         .captionOf = Get<&W::RadioButton3>},
        {.control = Control<&W::cbSaveSet, NewCheckBox>,
         .name = "cbSaveSet",
         .place = Place{437, 372, 12, 14},
         .accessibleName = "保存设置"},
        {.control = Control<&W::Label8, NewLabel>,
         .name = "Label8",
         .text = "保存设置",
         .place = Place{458, 374},
         .pixelSize = k9pt,
         .captionOf = Get<&W::cbSaveSet>},
        {.control = Control<&W::Label9, NewLabel>,
         .name = "Label9",
         .text = "V2.62",
         .place = Place{455, 79},
         .look = VersionLook},
        {.control = Control<&W::RadioButton4, NewRadio>,
         .name = "RadioButton4",
         .station = 4,
         .place = Place{267, 346, 14, 14},
         .accessibleName = "其他",
         .hidden = true},
        {.control = Control<&W::Label10, NewLabel>,
         .name = "Label10",
         .text = "其他",
         .place = Place{285, 347},
         .pixelSize = k9pt,
         .captionOf = Get<&W::RadioButton4>,
         .hidden = true},
    };
    return rows;
}

void TwinMain::CreateControls() {
    for (const ControlRow& row : ControlRows()) {
        QWidget* control = row.control.make(*this, row);
        if (*row.hint) control->setToolTip(QString::fromUtf8(row.hint));
        if (row.look) row.look(*control);
        if (row.accessibleName) control->setAccessibleName(QString::fromUtf8(row.accessibleName));
        if (row.description) control->setAccessibleDescription(QString::fromUtf8(row.description));
        if (row.hidden) control->hide();
        if (row.control.face) WireFace(row.control.face(*this), row);
        if (row.station >= 0)
            m_stations->addButton(static_cast<QRadioButton*>(control), row.station);
    }

    OpenDialog1.filter = QStringLiteral("网页浏览器 (%1)")
                             .arg(QString::fromLatin1(services.browserFiles->DialogPattern()));

    m_stations->button(0)->setChecked(true);
    // toggled, not clicked: checking a button from code (the stored choice) must set siteIndex
    // too, and a click on the checked button changes nothing.
    connect(m_stations, &QButtonGroup::idToggled, this, [this](int station, bool checked) {
        if (checked) RunHandler([&] { RadioButtonClick(m_stations->button(station)); });
    });
    // activated, not currentIndexChanged: selecting from code must not run the handler.
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { RunHandler([this] { ComboBox1Change(); }); });
    connect(edUser, &QLineEdit::returnPressed, this, &TwinMain::PressLoginByKey);
    connect(edPass, &QLineEdit::returnPressed, this, &TwinMain::PressLoginByKey);
}

// Every face works alike: the pressed face from a press of any mouse button to its release, and
// for the left button the click's handler in between, while the pressed face shows.
void TwinMain::WireFace(ImageButton* image, const ControlRow& row) {
    if (row.pressedFace) {
        connect(
            image, &ImageButton::mouseDown, this,
            [this, image, press = row.press](Qt::MouseButton button, Qt::KeyboardModifiers shift) {
                RunHandler([&] {
                    image->ShowFace(true);
                    if (press) (this->*press)(button, shift);
                });
            });
        connect(image, &ImageButton::mouseUp, this,
                [this, image] { RunHandler([image] { image->ShowFace(false); }); });
    }
    connect(image, &ImageButton::clicked, this,
            [this, click = row.click] { RunHandler([&] { (this->*click)(); }); });
}

void TwinMain::FormCreate() {
    FillStations(state, config);
    SetupPingRound();
    m_sizes.expandDelta = 156;
    m_sizes.windowWidth = 542;
    m_sizes.windowHeight = m_sizes.compactHeight = 348;
    ApplyShape();
}

void TwinMain::LayoutControls() {
    for (const ControlRow& row : ControlRows()) {
        if (!row.place) continue;
        QWidget* widget = row.control.placed(*this);
        if (row.pixelSize) widget->setFont(UiFont(row.pixelSize));
        const Place& p = *row.place;
        if (p.width) {
            widget->setGeometry(p.left, p.top, p.width, p.height);
        } else {
            widget->adjustSize();
            widget->move(p.left, p.top);
        }
        if (row.control.face) {
            ImageButton* image = row.control.face(*this);
            image->setGeometry(widget->rect());
            image->ShowFace(false);
        }
    }
}

void TwinMain::FormShow() {
    LayoutControls();
    SetBackground(QStringLiteral("J01"));
    resize(m_sizes.windowWidth, m_sizes.windowHeight);
    m_sizes.expanded = false;
    LoadSettings();
    SetPcId();
    LoadAnnouncement();
    StartPingRound();
    if (state.browserIndex > 1) CheckBrowserExists(state.browserIndex);
    SetPcType();
}

void TwinMain::LoadAnnouncement() {
    m_announcementUrl = QUrl(FromGbk(AnnouncementUrl(config)));
    if (m_announcement) m_announcement->Load(m_announcementUrl.toString());
}

void TwinMain::CreateWebBrowser() {
    // A link in the pane opens as the window's other pages do, in the chosen browser.
    m_announcement = services.panes->Create(*this, [this](const QUrl& link) {
        const QByteArray url = link.toEncoded();
        RunHandler([&] { OpenPage(std::string_view(url.constData(), url.size())); });
    });
    if (!m_announcement) return;
    WebBrowser1 = m_announcement->Widget();
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(18, 108, 503, 145);
    WebBrowser1->setFocusPolicy(Qt::ClickFocus);
    WebBrowser1->show();
    if (!m_announcementUrl.isEmpty()) m_announcement->Load(m_announcementUrl.toString());
}

void TwinMain::SetBackground(const QString& name) {
    Image1->setPixmap(LoadImageResource(name));
    m_background = name;
}

void TwinMain::ApplyShape() {
    setMask(
        RoundRectRegion(1, 1, m_sizes.windowWidth - 2, m_sizes.windowHeight - 2, kCornerEllipse));
}

void TwinMain::ImageSetClick() {
    Sizes& s = m_sizes;
    if (s.expanded) {
        SetBackground(QStringLiteral("J01"));
        resize(width(), height() - s.expandDelta);
        s.windowHeight -= s.expandDelta;
        s.expanded = false;
    } else {
        SetBackground(QStringLiteral("J02"));
        resize(width(), height() + s.expandDelta);
        s.windowHeight += s.expandDelta;
        s.expanded = true;
    }
    ApplyShape();
}

void TwinMain::actCloseExecute() { close(); }

// The one writer of siteIndex: a sender that is no station's button chooses the main station.
void TwinMain::RadioButtonClick(QObject* sender) {
    const int station = m_stations->id(qobject_cast<QAbstractButton*>(sender));
    state.siteIndex = station >= 0 ? station : 0;
}

void TwinMain::Label4Click() { cbSavePass->setChecked(!cbSavePass->isChecked()); }

void TwinMain::PressLoginByKey() {
    if (!ImageLogin->isEnabled()) return;
    RunHandler([this] {
        ImageLogin->ShowFace(true);
        ImageLogin->repaint();
    });
    RunHandler([this] { actLoginExecute(); });
    RunHandler([this] { ImageLogin->ShowFace(false); });
}

void TwinMain::ShowBusyCursor(bool busy) {
    m_busy = busy;
    // Nobody sees a pointer before the first frame, and the hourglass is made from the cursor
    // theme's files: it comes with the frame.
    if (!m_painted) return;
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void TwinMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    RunHandler([this] { FormShow(); });
    if (const QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());
}

void TwinMain::paintEvent(QPaintEvent*) {
    FormPaint();
    if (!m_painted) {
        m_painted = true;
        if (m_busy)
            QMetaObject::invokeMethod(
                this, [this] { ShowBusyCursor(m_busy); }, Qt::QueuedConnection);
        // The web engine takes a while to start: the window shows first.
        if (services.panes)
            QMetaObject::invokeMethod(this, &TwinMain::CreateWebBrowser, Qt::QueuedConnection);
    }
}

void TwinMain::FormPaint() {
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(0, 0, width() - 2, height() - 2), 10.5, 10.5);
}

void TwinMain::closeEvent(QCloseEvent* event) {
    // The close is never refused: a save that fails has been reported, and the window goes. At
    // the session's end the settings were saved when it ended.
    m_closeSaved = false;
    if (!m_sessionEnded) RunHandler([this] { m_closeSaved = FormCloseQuery(); });
    event->accept();
}

void TwinMain::SaveWithoutBoxes() {
    if (!isVisible()) return;
    const bool silent = m_dialogs->Silent();
    m_dialogs->SetSilent(true);
    RunHandler([this] { FormCloseQuery(); });
    m_dialogs->SetSilent(silent);
}

void TwinMain::EndSession() {
    if (m_sessionEnded || !isVisible()) return;
    m_sessionEnded = true;
    m_dialogs->SetSilent(true);
    RunHandler([this] { FormCloseQuery(); });
}

void TwinMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Image1->setGeometry(rect());
}

TwinMain::HitTest TwinMain::WMNCHitTest(const QPoint& at) const {
    if (!rect().contains(at) || !mask().contains(at)) return HitTest::Nowhere;
    // The background and the labels let the mouse through, so no child is found on them.
    return childAt(at) == nullptr ? HitTest::Caption : HitTest::Client;
}

void TwinMain::mousePressEvent(QMouseEvent* event) {
    // A press that a control let through (a disabled one, or beside a check box's mark) is still
    // the control's: only the window's own surface moves the window.
    if (event->button() != Qt::LeftButton ||
        WMNCHitTest(event->position().toPoint()) != HitTest::Caption)
        return QWidget::mousePressEvent(event);
    m_surfacePressed = true;
    m_dragging = false;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressWindowPos = pos();
    event->accept();
}

void TwinMain::mouseMoveEvent(QMouseEvent* event) {
    if (!m_surfacePressed) return QWidget::mouseMoveEvent(event);
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragging) {
        if (delta.manhattanLength() < QApplication::styleHints()->startDragDistance()) return;
        m_dragging = true;
        // The window manager moves the window where it can (Wayland allows nothing else).
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_surfacePressed = false;
            return;
        }
    }
    move(m_pressWindowPos + delta);
}

void TwinMain::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_surfacePressed)
        return QWidget::mouseReleaseEvent(event);
    m_surfacePressed = false;
    if (!m_dragging && Label4->isVisible() &&
        Label4->geometry().contains(event->position().toPoint()))
        RunHandler([this] { Label4Click(); });
    m_dragging = false;
}

bool TwinMain::focusNextPrevChild(bool next) {
    // Tab walks the window's own controls. The announcement page's inner widget would take the
    // focus too, and once in, Tab goes round the page's links and never comes out.
    const auto tabStop = [this](QWidget* widget) {
        if (widget == this || widget->isWindow() || !isAncestorOf(widget)) return false;
        if (WebBrowser1 && (widget == WebBrowser1 || WebBrowser1->isAncestorOf(widget)))
            return false;
        return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
               widget->focusProxy() == nullptr && widget->isVisibleTo(this) && widget->isEnabled();
    };
    QWidget* const from = focusWidget() ? focusWidget() : this;
    QWidget* widget = from;
    do {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (tabStop(widget)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (widget != from);
    return false;
}

bool TwinMain::eventFilter(QObject* watched, QEvent* event) {
    // A wheel turned over the browser list while the user works elsewhere must not change the
    // browser, nor reach the entry that opens the file dialog.
    if (watched == ComboBox1 && event->type() == QEvent::Wheel && !ComboBox1->hasFocus()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qelv
