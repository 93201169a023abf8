#include "ui/main.h"

#include <QApplication>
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

#include "core/pages.h"
#include "core/stations.h"
#include "ui/accessible_names.h"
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
    setWindowTitle(WindowCaption());
    setObjectName(QStringLiteral("winMain"));
    setFont(UiFont(k9pt));
    resize(535, 496);
    CreateControls();
    NameForScreenReaders(*this);
    FormCreate();
}

TwinMain::~TwinMain() = default;

namespace {

// One control of the design, in the order the form makes them (which is also the Tab order).
struct ControlRow {
    void (*make)(TwinMain& window, const ControlRow& row);
    const char* name;
    const char* text = "";  // a label's caption, an edit box's design text
    const char* hint = "";
    bool hidden = false;
};

QLabel* NewLabel(TwinMain& window, const ControlRow& row) {
    auto* label = new QLabel(QString::fromUtf8(row.text), &window);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setMargin(0);
    label->setIndent(0);
    SetColor(label, QPalette::WindowText, Qt::white);
    return label;
}

QLineEdit* NewEdit(TwinMain& window, const ControlRow& row) {
    auto* edit = new QLineEdit(QString::fromUtf8(row.text), &window);
    edit->setFrame(false);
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

// Makes a control of kind New into the window's member, named and shown as its row says.
template <auto member, auto New>
void Make(TwinMain& window, const ControlRow& row) {
    QWidget* control = window.*member = New(window, row);
    control->setObjectName(QString::fromUtf8(row.name));
    if (*row.hint) control->setToolTip(QString::fromUtf8(row.hint));
    if (row.hidden) control->hide();
}

// An image face on its panel: "Panel" and "Image" followed by the row's name.
template <auto panelMember, auto imageMember>
void MakeFace(TwinMain& window, const ControlRow& row) {
    QFrame* panel = window.*panelMember = new QFrame(&window);
    panel->setObjectName(QStringLiteral("Panel") + QString::fromUtf8(row.name));
    panel->setFrameShape(QFrame::NoFrame);
    // A press on a disabled face must not fall through and drag the window.
    panel->setAttribute(Qt::WA_NoMousePropagation);
    ImageButton* image = window.*imageMember = new ImageButton(panel);
    image->setObjectName(QStringLiteral("Image") + QString::fromUtf8(row.name));
    image->setCursor(Qt::PointingHandCursor);
    if (*row.hint) image->setToolTip(QString::fromUtf8(row.hint));
}

using W = TwinMain;

// Image1 first, so that it lies under every other control.
const ControlRow kControls[] = {
    {.make = Make<&W::Image1, NewLabel>, .name = "Image1"},
    {.make = Make<&W::edUser, NewEdit>, .name = "edUser", .text = "qelv"},
    {.make = Make<&W::edPass, NewEdit>, .name = "edPass"},
    {.make = Make<&W::cbSavePass, NewCheckBox>, .name = "cbSavePass"},
    {.make = Make<&W::Label4, NewLabel>, .name = "Label4", .text = "记住密码"},
    {.make = Make<&W::Label3, NewLabel>, .name = "Label3", .text = "密码"},
    {.make = Make<&W::Label2, NewLabel>, .name = "Label2", .text = "帐号"},
    {.make = Make<&W::ComboBox1, NewComboBox>, .name = "ComboBox1", .hint = "选择浏览器"},
    {.make = MakeFace<&W::PanelLogin, &W::ImageLogin>, .name = "Login", .hint = "Login"},
    {.make = MakeFace<&W::PanelSet, &W::ImageSet>, .name = "Set", .hint = "Advanced"},
    {.make = MakeFace<&W::PanelClose, &W::ImageClose>, .name = "Close", .hint = "退出"},
    {.make = Make<&W::Label12, NewLabel>, .name = "Label12", .text = "浏览器类型"},
    {.make = MakeFace<&W::PanelHelp, &W::ImageHelp>, .name = "Help", .hint = "帮助"},
    {.make = MakeFace<&W::PanelClear, &W::ImageClear>, .name = "Clear", .hint = "清除不用的浏览器"},
    {.make = MakeFace<&W::PanelPing, &W::ImagePing>, .name = "Ping"},
    {.make = Make<&W::ListViewPing, NewListView>, .name = "ListViewPing"},
    {.make = Make<&W::RadioButton0, NewRadio>, .name = "RadioButton0"},
    {.make = Make<&W::RadioButton1, NewRadio>, .name = "RadioButton1"},
    {.make = Make<&W::RadioButton2, NewRadio>, .name = "RadioButton2"},
    {.make = Make<&W::RadioButton3, NewRadio>, .name = "RadioButton3"},
    {.make = Make<&W::Label1, NewLabel>, .name = "Label1", .text = "主站"},
    {.make = Make<&W::Label5, NewLabel>, .name = "Label5", .text = "电信"},
    {.make = Make<&W::Label6, NewLabel>, .name = "Label6", .text = "网通"},
    {.make = Make<&W::Label7, NewLabel>, .name = "Label7", .text = "铁通"},
    {.make = Make<&W::cbSaveSet, NewCheckBox>, .name = "cbSaveSet"},
    {.make = Make<&W::Label8, NewLabel>, .name = "Label8", .text = "保存设置"},
    {.make = Make<&W::Label9, NewLabel>, .name = "Label9", .text = "V2.62"},
    {.make = Make<&W::RadioButton4, NewRadio>, .name = "RadioButton4", .hidden = true},
    {.make = Make<&W::Label10, NewLabel>, .name = "Label10", .text = "其他", .hidden = true},
};

}  // namespace

void TwinMain::CreateControls() {
    for (const ControlRow& row : kControls) row.make(*this, row);

    // What sets a control apart from the others of its kind.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* starStyle = new StarPasswordStyle;
    starStyle->setParent(edPass);
    edPass->setStyle(starStyle);
    edPass->setEchoMode(QLineEdit::Password);
    cbSavePass->setAutoFillBackground(true);
    SetColor(cbSavePass, QPalette::Window, QColor(166, 202, 240));
    ComboBox1->installEventFilter(this);
    SetColor(Label9, QPalette::WindowText, Qt::black);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    arial.setBold(true);
    Label9->setFont(arial);

    OpenDialog1.filter = QStringLiteral("网页浏览器 (%1)")
                             .arg(QString::fromLatin1(services.browserFiles->DialogPattern()));

    RadioButton0->setChecked(true);
    for (QRadioButton* button :
         {RadioButton0, RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        // toggled, not clicked: checking a button from code (the stored choice) must set
        // siteIndex too, and a click on the checked button changes nothing.
        connect(button, &QRadioButton::toggled, this, [this, button](bool checked) {
            if (checked) RunHandler([&] { RadioButtonClick(button); });
        });
    }
    struct Wiring {
        ImageButton* image;
        void (TwinMain::*down)(Qt::MouseButton, Qt::KeyboardModifiers);
        void (TwinMain::*up)(Qt::MouseButton, Qt::KeyboardModifiers);
        void (TwinMain::*click)();
    };
    for (const Wiring& w : {
             Wiring{ImageLogin, &TwinMain::ImageLoginMouseDown, &TwinMain::ImageLoginMouseUp,
                    &TwinMain::actLoginExecute},
             Wiring{ImageSet, &TwinMain::ImageSetMouseDown, &TwinMain::ImageSetMouseUp,
                    &TwinMain::ImageSetClick},
             Wiring{ImageClear, &TwinMain::ImageClearMouseDown, &TwinMain::ImageClearMouseUp,
                    &TwinMain::ImgClearClick},
             Wiring{ImagePing, &TwinMain::ImagePingMouseDown, &TwinMain::ImagePingMouseUp,
                    &TwinMain::ImagePingClick},
             Wiring{ImageHelp, nullptr, nullptr, &TwinMain::actHelpExecute},
             Wiring{ImageClose, nullptr, nullptr, &TwinMain::actCloseExecute},
         }) {
        if (w.down) {
            connect(w.image, &ImageButton::mouseDown, this,
                    [this, down = w.down](Qt::MouseButton b, Qt::KeyboardModifiers m) {
                        RunHandler([&] { (this->*down)(b, m); });
                    });
            connect(w.image, &ImageButton::mouseUp, this,
                    [this, up = w.up](Qt::MouseButton b, Qt::KeyboardModifiers m) {
                        RunHandler([&] { (this->*up)(b, m); });
                    });
        }
        connect(w.image, &ImageButton::clicked, this,
                [this, click = w.click] { RunHandler([&] { (this->*click)(); }); });
    }

    // activated, not currentIndexChanged: selecting from code must not run the handler.
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { RunHandler([this] { ComboBox1Change(); }); });
    connect(edUser, &QLineEdit::returnPressed, this, &TwinMain::PressLoginByKey);
    connect(edPass, &QLineEdit::returnPressed, this, &TwinMain::PressLoginByKey);
}

void TwinMain::FormCreate() {
    FillStations(state, config);
    SetupPingRound();
    expandDelta = 156;
    windowWidth = 542;
    windowHeight = compactHeight = 348;
    ApplyShape();
}

void TwinMain::LayoutControls() {
    struct Place {
        QWidget* widget;
        int left, top, width, height;  // width 0: sized to its text
        int pixelSize;                 // 0: keeps its font
    };
    const Place places[] = {
        {Label2, 31, 277, 0, 0, k10pt},       {edUser, 63, 276, 100, 15, k9pt},
        {Label3, 179, 277, 0, 0, k10pt},      {edPass, 211, 276, 100, 15, k9pt},
        {cbSavePass, 339, 277, 12, 14, 0},    {Label4, 360, 278, 0, 0, k9pt},
        {PanelLogin, 434, 270, 74, 19, 0},    {PanelSet, 434, 296, 74, 19, 0},
        {PanelHelp, 464, 24, 17, 17, 0},      {PanelClose, 488, 24, 17, 17, 0},
        {Label9, 455, 79, 0, 0, 0},           {RadioButton0, 32, 346, 14, 14, 0},
        {RadioButton1, 90, 346, 14, 14, 0},   {RadioButton2, 149, 346, 14, 14, 0},
        {RadioButton3, 208, 346, 14, 14, 0},  {RadioButton4, 267, 346, 14, 14, 0},
        {Label1, 50, 347, 0, 0, k9pt},        {Label5, 108, 347, 0, 0, k9pt},
        {Label6, 167, 347, 0, 0, k9pt},       {Label7, 226, 347, 0, 0, k9pt},
        {Label10, 285, 347, 0, 0, k9pt},      {Label12, 31, 374, 0, 0, k9pt},
        {ComboBox1, 100, 368, 149, 20, k9pt}, {PanelClear, 260, 369, 59, 19, 0},
        {PanelPing, 350, 369, 59, 19, 0},     {cbSaveSet, 437, 372, 12, 14, 0},
        {Label8, 458, 374, 0, 0, k9pt},       {ListViewPing, 31, 395, 475, 83, k9pt},
    };
    for (const Place& p : places) {
        if (p.pixelSize) p.widget->setFont(UiFont(p.pixelSize));
        if (p.width) {
            p.widget->setGeometry(p.left, p.top, p.width, p.height);
        } else {
            p.widget->adjustSize();
            p.widget->move(p.left, p.top);
        }
    }
    for (ImageButton* image : {ImageLogin, ImageSet, ImageHelp, ImageClose, ImageClear, ImagePing})
        image->setGeometry(image->parentWidget()->rect());
    ImageLogin->SetFace(QStringLiteral("imglogin"));
    ImageSet->SetFace(QStringLiteral("imgset"));
    ImageHelp->SetFace(QStringLiteral("imghelp"));
    ImageClose->SetFace(QStringLiteral("imgclose"));
    ImageClear->SetFace(QStringLiteral("imgclear"));
    ImagePing->SetFace(QStringLiteral("imgspeed"));
}

void TwinMain::FormShow() {
    LayoutControls();
    SetBackground(QStringLiteral("J01"));
    resize(windowWidth, windowHeight);
    expanded = false;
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
    setMask(RoundRectRegion(1, 1, windowWidth - 2, windowHeight - 2, kCornerEllipse));
}

void TwinMain::ImageSetClick() {
    if (expanded) {
        SetBackground(QStringLiteral("J01"));
        resize(width(), height() - expandDelta);
        windowHeight -= expandDelta;
        expanded = false;
    } else {
        SetBackground(QStringLiteral("J02"));
        resize(width(), height() + expandDelta);
        windowHeight += expandDelta;
        expanded = true;
    }
    ApplyShape();
}

void TwinMain::actCloseExecute() { close(); }

void TwinMain::RadioButtonClick(QObject* sender) {
    const QObject* buttons[] = {RadioButton0, RadioButton1, RadioButton2, RadioButton3,
                                RadioButton4};
    state.siteIndex = 0;
    for (int i = 0; i < 5; ++i)
        if (sender == buttons[i]) state.siteIndex = i;
}

void TwinMain::Label4Click() { cbSavePass->setChecked(!cbSavePass->isChecked()); }

void TwinMain::ImageLoginMouseDown(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImageLogin->SetFace(QStringLiteral("imglogin2"));
}
void TwinMain::ImageLoginMouseUp(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImageLogin->SetFace(QStringLiteral("imglogin"));
}
void TwinMain::ImageSetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    ImageSet->SetFace(QStringLiteral("imgset2"));
    ShowDiagnosticsBox(button, shift);
}
void TwinMain::ImageSetMouseUp(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImageSet->SetFace(QStringLiteral("imgset"));
}
void TwinMain::ImageClearMouseDown(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImageClear->SetFace(QStringLiteral("imgclear2"));
}
void TwinMain::ImageClearMouseUp(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImageClear->SetFace(QStringLiteral("imgclear"));
}
void TwinMain::ImagePingMouseDown(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImagePing->SetFace(QStringLiteral("imgspeed2"));
}
void TwinMain::ImagePingMouseUp(Qt::MouseButton, Qt::KeyboardModifiers) {
    ImagePing->SetFace(QStringLiteral("imgspeed"));
}

void TwinMain::PressLoginByKey() {
    if (!ImageLogin->isEnabled()) return;
    RunHandler([this] {
        ImageLogin->SetFace(QStringLiteral("imglogin2"));
        ImageLogin->repaint();
    });
    RunHandler([this] { actLoginExecute(); });
    RunHandler([this] { ImageLogin->SetFace(QStringLiteral("imglogin")); });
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
    if (!m_sessionEnded) RunHandler([this] { FormCloseQuery(); });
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
