#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/client_state.h"
#include "core/latency.h"
#include "core/ports/icmp_client.h"
#include "ui/threads.h"

class QTreeWidget;

namespace qelv {

class PingRound;

// The probe of one station, run as the round's background work: four echoes recorded into its
// own storage. A round that is gone sends no further echo.
class Tping {
public:
    Tping(int stationIndex, std::string host, std::shared_ptr<IcmpClientFactory> clients);

    // On the work's thread.
    void Run(const BackgroundTask::Work& work);

    int stationIndex() const { return m_stationIndex; }
    const std::string& host() const { return m_host; }
    // Read only once the work has finished.
    const StationEchoes& echoes() const { return m_echoes; }

private:
    const int m_stationIndex;
    const std::string m_host;
    std::shared_ptr<IcmpClientFactory> m_clients;
    StationEchoes m_echoes;
};

// A latency round over the five stations of a ClientState: one Tping at a time, station after
// station, the rows of the latency list as they stand. Main thread only. May be destroyed while a
// round runs: it neither waits for the probe nor hears from it again.
class PingRound : public QObject {
    Q_OBJECT

public:
    // `state` must outlive the round (the window owns both). Throws std::invalid_argument when
    // `clients` or `threads` is not set.
    PingRound(ClientState& state, std::shared_ptr<IcmpClientFactory> clients, ThreadStarter threads,
              QObject* parent = nullptr);
    ~PingRound() override;

    // Starts a round; false, changing nothing, while one runs.
    bool StartPingRound();
    bool IsRunning() const { return m_running; }

    // What the list shows: during a round the heading and four " 测速中..." rows, after it the
    // heading and five rows with their delay texts. Empty before the first round.
    const std::vector<PingListRow>& Rows() const { return m_rows; }

    // The termination handler of each probe, run on the main thread.
    void PingFinished(Tping* sender);

signals:
    void rowsChanged();
    void runningChanged(bool running);

private:
    void StartStation(int station);
    void FinishRound();

    ClientState& m_state;
    std::shared_ptr<IcmpClientFactory> m_clients;
    ThreadStarter m_threads;
    std::shared_ptr<Tping> m_current;
    BackgroundTask m_probe;
    std::vector<PingListRow> m_rows;
    bool m_running = false;
};

// Makes a tree widget the latency list: two columns (300 pixels and the rest), no header, rows
// selected whole, read-only.
void SetupPingList(QTreeWidget* list);

// Replaces the list's rows with `rows`.
void FillPingList(QTreeWidget* list, const std::vector<PingListRow>& rows);

}  // namespace qelv
