#include "ui/PingUrl.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <stdexcept>
#include <system_error>
#include <thread>

#include "ui/gbk.h"

namespace qelv {

Tping::Tping(int stationIndex, std::string host, std::shared_ptr<IcmpClientFactory> clients)
    : m_stationIndex(stationIndex), m_host(std::move(host)), m_clients(std::move(clients)) {}

void Tping::Run(const BackgroundTask::Work& work) {
    std::unique_ptr<IcmpClient> client = m_clients->Create(m_host);
    for (int k = 0; k < kPingsPerStation && !work.Dropped(); ++k) {
        if (std::optional<EchoStatus> status = client->Ping()) m_echoes.HandleEchoReply(*status);
    }
}

PingRound::PingRound(ClientState& state, std::shared_ptr<IcmpClientFactory> clients,
                     ThreadStarter threads, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_clients(std::move(clients)),
      m_threads(std::move(threads)) {
    if (!m_clients || !m_threads)
        throw std::invalid_argument("a latency round needs its echo clients and threads");
}

// Closing the window does not wait for an echo or a name look-up to end: the probe is dropped.
PingRound::~PingRound() = default;

bool PingRound::StartPingRound() {
    if (m_running) return false;
    ResetPingRound(m_state);
    m_running = true;
    m_rows = PingProbingRows(m_state);
    emit rowsChanged();
    emit runningChanged(true);
    if (m_state.pingStation >= kStationCount) {
        FinishRound();
    } else {
        StartStation(m_state.pingStation);
    }
    return true;
}

void PingRound::StartStation(int station) {
    const Station& target = m_state.stations[static_cast<std::size_t>(station)];
    auto probe = std::make_shared<Tping>(station, PingTarget(target), m_clients);
    m_current = probe;
    m_state.pingThread = probe.get();
    try {
        m_probe.Start(
            this, m_threads, [probe](const BackgroundTask::Work& work) { probe->Run(work); },
            [this, probe](std::exception_ptr) { PingFinished(probe.get()); });
    } catch (const std::system_error&) {
        // A probe without a thread has had no answer; it ends as a finished one does, so the
        // round goes on with the next station.
        QMetaObject::invokeMethod(
            this, [this, probe] { PingFinished(probe.get()); }, Qt::QueuedConnection);
    }
}

void PingRound::PingFinished(Tping* sender) {
    if (!m_running || sender != m_current.get()) return;
    m_state.pingTimes[static_cast<std::size_t>(sender->stationIndex())] = sender->echoes().times;
    m_state.pingStation = NextProbedStation(m_state, m_state.pingStation + 1);
    if (m_state.pingStation < kStationCount) {
        StartStation(m_state.pingStation);
        return;
    }
    FinishRound();
}

void PingRound::FinishRound() {
    m_current.reset();
    // The probe is over; keep no pointer to it.
    m_state.pingThread = nullptr;
    m_state.pingStation = kStationCount;
    m_running = false;
    m_rows = PingResultRows(m_state);
    emit rowsChanged();
    emit runningChanged(false);
}

namespace {

// After a round the list holds the heading and the five stations (the fifth the build's empty
// one): rows of 13 show all six in the list's 83 pixels without a scroll bar, whatever the
// style's own padding and the font's line spacing would make them; the 12-pixel text fits.
constexpr int kPingRowHeight = 13;

class PingRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kPingRowHeight};
    }
};

}  // namespace

void SetupPingList(QTreeWidget* list) {
    list->setItemDelegate(new PingRowDelegate(list));
    list->setUniformRowHeights(true);
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 300);
}

void FillPingList(QTreeWidget* list, const std::vector<PingListRow>& rows) {
    list->clear();
    for (const PingListRow& row : rows) {
        list->addTopLevelItem(new QTreeWidgetItem({FromGbk(row.station), FromGbk(row.delay)}));
    }
}

}  // namespace qelv
