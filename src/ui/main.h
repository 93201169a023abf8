// TwinMain, the client's one window: its controls, its handlers and its duties in a login.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <memory>
#include <span>
#include <utility>

#include "core/browsers.h"
#include "core/client_state.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/login_window.h"
#include "ui/PingUrl.h"
#include "ui/announcement_pane.h"
#include "ui/dialogs.h"
#include "ui/error_report.h"
#include "ui/image_button.h"
#include "ui/services.h"

namespace qelv {

class SessionDialogs;
struct ControlRow;

// The client's one window: frameless, skinned, with a rounded shape; a compact and an expanded
// view. Its controls are made from one table of rows (main.cpp) and carry their design names as
// object names, by which screen readers and tests find them. Handlers run through RunHandler,
// which reports errors the way the platform's default error report does.
class TwinMain : public QWidget, public LoginWindow {
    Q_OBJECT
public:
    TwinMain(const Config& config, Services services, QWidget* parent = nullptr);
    ~TwinMain() override;

    // The client's working data, as the window's handlers left it.
    const ClientState& State() const { return state; }

    // The window's size values: FormCreate sets them, ImageSetClick switches the view.
    struct Sizes {
        int windowWidth = 0;
        int compactHeight = 0;
        int expandDelta = 0;
        int windowHeight = 0;
        bool expanded = false;
    };
    const Sizes& sizes() const { return m_sizes; }
    // The name of the background picture in Image1 ("J01" or "J02").
    const QString& backgroundName() const { return m_background; }
    // Where the announcement pane is pointed; empty until the show handler gets there.
    const QUrl& announcementUrl() const { return m_announcementUrl; }

    // What a press at a point of the window (window coordinates) lands on: nothing (outside the
    // window's shape), the window's own surface (the background and the labels on it), which
    // moves the window as a caption bar does, or a control, which takes the mouse itself.
    enum class HitTest { Nowhere, Caption, Client };
    HitTest WMNCHitTest(const QPoint& at) const;

    // Saves what the window holds now, as closing does, but with no box (a failure goes to
    // stderr): for a session that is about to end, when no box could be answered.
    void SaveWithoutBoxes();
    // The session ends (logging off, a signal to end): saves at once as SaveWithoutBoxes does,
    // even in the middle of a login, whose wait holds close requests back. From then on no page
    // is opened and no box shown, a login under way ends at its next step, and closing saves no
    // more. Nothing for a window that is not shown: it has saved at its close, or loaded nothing.
    void EndSession();
    bool SessionEnded() const { return m_sessionEnded; }

    // The window's duties in a login.
    void ShowNotice(std::string_view text) override;
    void OpenPage(std::string_view url) override;
    bool CloseWindow() override;

protected:
    // Written by the window's handlers alone (siteIndex by RadioButtonClick alone); the tested
    // window lets a test set where a login starts from.
    ClientState state;

    // Runs one handler: an exception that escapes it ends it and is shown in the error box, a
    // SilentAbort ends it without a box; the program goes on. False when the handler was ended.
    template <class Handler>
    bool RunHandler(Handler&& handler) {
        try {
            std::forward<Handler>(handler)();
            return true;
        } catch (const SilentAbort&) {
        } catch (const std::exception& error) {
            services.dialogs->ShowError(ErrorReportText(ExceptionText(error)));
        }
        return false;
    }

    void RadioButtonClick(QObject* sender);
    // The show handler's steps and the buttons' handlers; virtual so that the start-up tests can
    // record their order and make one fail.
    virtual void actLoginExecute();
    virtual void actHelpExecute();
    virtual void ImgClearClick();
    virtual void ImagePingClick();
    virtual void LoadSettings();
    virtual void SetPcId();
    virtual void LoadAnnouncement();
    virtual void StartPingRound();
    virtual void CheckBrowserExists(int index);
    virtual void SetPcType();
    // Saves the settings; a failure is shown (on stderr once the session has ended). False then.
    virtual bool FormCloseQuery();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The design's controls, one row each.
    static std::span<const ControlRow> ControlRows();
    void CreateControls();
    void WireFace(ImageButton* image, const ControlRow& row);
    void LayoutControls();
    void FormCreate();
    void SetupPingRound();
    void FormShow();
    void FormPaint();
    void SetBackground(const QString& name);
    void ApplyShape();
    void CreateWebBrowser();
    void ShowBusyCursor(bool busy);
    void PressLoginByKey();
    void ImageSetClick();
    void ImageSetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void actCloseExecute();
    void CloseDuringLogin();
    void Label4Click();
    void ComboBox1Change();
    void ShowBrowserList();

    // Controls, in design order.
    QLineEdit* edUser = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* edPass = nullptr;
    QCheckBox* cbSavePass = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* WebBrowser1 = nullptr;  // the announcement pane, made after the first paint
    QComboBox* ComboBox1 = nullptr;
    OpenDialog OpenDialog1;
    QFrame* PanelLogin = nullptr;
    ImageButton* ImageLogin = nullptr;
    QFrame* PanelSet = nullptr;
    ImageButton* ImageSet = nullptr;
    QFrame* PanelClose = nullptr;
    ImageButton* ImageClose = nullptr;
    QLabel* Label12 = nullptr;
    QFrame* PanelHelp = nullptr;
    ImageButton* ImageHelp = nullptr;
    QFrame* PanelClear = nullptr;
    ImageButton* ImageClear = nullptr;
    QFrame* PanelPing = nullptr;
    ImageButton* ImagePing = nullptr;
    QTreeWidget* ListViewPing = nullptr;
    QRadioButton* RadioButton0 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* cbSaveSet = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QLabel* Label10 = nullptr;
    // The station buttons, each by the station it chooses (the rows say which).
    QButtonGroup* m_stations = nullptr;

    const Config config;
    Services services;
    // The latency round; a child of the window, so it goes with it.
    PingRound* pingRound = nullptr;
    Sizes m_sizes;
    // Every box of the window goes through it; services.dialogs is this one.
    std::shared_ptr<SessionDialogs> m_dialogs;
    bool m_sessionEnded = false;
    // Whether the last close saved the settings.
    bool m_closeSaved = false;
    QString m_background;
    QUrl m_announcementUrl;
    std::unique_ptr<AnnouncementPane> m_announcement;
    // The entries of ComboBox1 as GBK texts; the combo box shows them.
    BrowserList m_browsers;
    bool m_shown = false;
    bool m_painted = false;
    bool m_busy = false;
    // Dragging by the window's own surface.
    bool m_surfacePressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_pressWindowPos;
};

}  // namespace qelv
