/*
 * Gives tests typed pointers to the controls of a real window, looked up once while the window is
 * being built. The base constructor runs first and must already have made the controls, because
 * the field initializers then search its children through Find. A missing control stops
 * construction with an exception, so a test that has the window can use those pointers without
 * null checks. What appears later needs a fresh search on each call instead.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <stdexcept>
#include <string>

#include "ui/PingUrl.h"
#include "ui/image_button.h"
#include "ui/main.h"

// The window as the tests drive it: its controls found by their design names, which are their
// object names, as a screen reader or a test robot finds them; the latency round found among its
// children.
class TestedWindow : public qelv::TwinMain {
public:
    using TwinMain::TwinMain;

    // Where a login starts from, past the window's own writers: the chosen browser, an identifier.
    void EditState(const std::function<void(qelv::ClientState&)>& edit) { edit(state); }

    // Made after the first paint: null until then.
    QWidget* WebBrowser1() const { return findChild<QWidget*>(QStringLiteral("WebBrowser1")); }

    // The pointers only borrow: the controls belong to the window's object tree, so a test must
    // not delete them. Each is const and never looked up again, so a control replaced after
    // construction would leave its pointer dangling.
    QLineEdit* const edUser = Find<QLineEdit>("edUser");
    QLabel* const Image1 = Find<QLabel>("Image1");
    QLineEdit* const edPass = Find<QLineEdit>("edPass");
    QCheckBox* const cbSavePass = Find<QCheckBox>("cbSavePass");
    QLabel* const Label4 = Find<QLabel>("Label4");
    QLabel* const Label3 = Find<QLabel>("Label3");
    QLabel* const Label2 = Find<QLabel>("Label2");
    QComboBox* const ComboBox1 = Find<QComboBox>("ComboBox1");
    QFrame* const PanelLogin = Find<QFrame>("PanelLogin");
    qelv::ImageButton* const ImageLogin = Find<qelv::ImageButton>("ImageLogin");
    QFrame* const PanelSet = Find<QFrame>("PanelSet");
    qelv::ImageButton* const ImageSet = Find<qelv::ImageButton>("ImageSet");
    QFrame* const PanelClose = Find<QFrame>("PanelClose");
    qelv::ImageButton* const ImageClose = Find<qelv::ImageButton>("ImageClose");
    QLabel* const Label12 = Find<QLabel>("Label12");
    QFrame* const PanelHelp = Find<QFrame>("PanelHelp");
    qelv::ImageButton* const ImageHelp = Find<qelv::ImageButton>("ImageHelp");
    QFrame* const PanelClear = Find<QFrame>("PanelClear");
    qelv::ImageButton* const ImageClear = Find<qelv::ImageButton>("ImageClear");
    QFrame* const PanelPing = Find<QFrame>("PanelPing");
    qelv::ImageButton* const ImagePing = Find<qelv::ImageButton>("ImagePing");
    QTreeWidget* const ListViewPing = Find<QTreeWidget>("ListViewPing");
    QRadioButton* const RadioButton0 = Find<QRadioButton>("RadioButton0");
    QRadioButton* const RadioButton1 = Find<QRadioButton>("RadioButton1");
    QRadioButton* const RadioButton2 = Find<QRadioButton>("RadioButton2");
    QRadioButton* const RadioButton3 = Find<QRadioButton>("RadioButton3");
    QLabel* const Label1 = Find<QLabel>("Label1");
    QLabel* const Label5 = Find<QLabel>("Label5");
    QLabel* const Label6 = Find<QLabel>("Label6");
    QLabel* const Label7 = Find<QLabel>("Label7");
    QCheckBox* const cbSaveSet = Find<QCheckBox>("cbSaveSet");
    QLabel* const Label8 = Find<QLabel>("Label8");
    QLabel* const Label9 = Find<QLabel>("Label9");
    QRadioButton* const RadioButton4 = Find<QRadioButton>("RadioButton4");
    QLabel* const Label10 = Find<QLabel>("Label10");

    // Searched by type alone, without Find, so a missing round gives null here rather than an
    // exception.
    qelv::PingRound* const pingRound = findChild<qelv::PingRound*>();

private:
    template <class Control>
    Control* Find(const char* name) const {
        // The search goes through all descendants, not just direct children, and both name and
        // type must match: asking for a QLabel called "edUser" gives null if that control is a
        // QLineEdit.
        Control* control = findChild<Control*>(QString::fromLatin1(name));
        // Naming the control in the error shows at once which lookup failed.
        if (control == nullptr) throw std::logic_error(std::string("no control named ") + name);
        return control;
    }
};
