#include "ui/main.h"

#include <QComboBox>
#include <QTreeWidget>

#include "ui/PingUrl.h"

namespace qelv {

void TwinMain::SetupPingRound() {
    // A child of the window: closing it during a round cuts the probe off without waiting.
    pingRound = new PingRound(state, services.icmpClients, services.threads, this);
    SetupPingList(ListViewPing);
    // The hourglass belongs to the window's surface; the controls keep their own pointers.
    ListViewPing->setCursor(Qt::ArrowCursor);
    ComboBox1->setCursor(Qt::ArrowCursor);

    connect(pingRound, &PingRound::rowsChanged, this,
            [this] { FillPingList(ListViewPing, pingRound->Rows()); });
    connect(pingRound, &PingRound::runningChanged, this, [this](bool running) {
        ImagePing->setEnabled(!running);
        ShowBusyCursor(running);
    });
}

void TwinMain::StartPingRound() { pingRound->StartPingRound(); }

void TwinMain::ImagePingClick() {
    // The face is disabled during a round; a click that still gets here starts nothing.
    if (pingRound->IsRunning()) return;
    ListViewPing->clear();
    StartPingRound();
}

}  // namespace qelv
