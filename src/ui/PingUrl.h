#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/client_state.h"
#include "core/latency.h"
#include "core/ports/icmp_client.h"
#include "ui/threads.h"

class QTreeWidget;

namespace qelv {

class PingRound;

// The probe of one station on a thread of its own: four echoes recorded into its own storage.
// When it ends, the round gets it back on the main thread; a round that is gone by then gets
// nothing.
class Tping : public std::enable_shared_from_this<Tping> {
public:
    Tping(int stationIndex, std::string host, std::shared_ptr<IcmpClientFactory> clients);

    // The round to hand the finished probe to (its PingFinished) must be given before Start.
    void SetOwner(PingRound* owner);
    // The probe's thread, or none when no thread could be had: the probe then has run no echo.
    std::thread Start(const ThreadStarter& start);
    // Cuts the probe from its round: nothing more is delivered and no further echo is sent.
    void Detach();

    int stationIndex() const { return m_stationIndex; }
    const std::string& host() const { return m_host; }
    // Read only after the probe has been handed back.
    const StationEchoes& echoes() const { return m_echoes; }

private:
    void Run();

    const int m_stationIndex;
    const std::string m_host;
    std::shared_ptr<IcmpClientFactory> m_clients;
    StationEchoes m_echoes;
    std::atomic<bool> m_detached{false};
    std::mutex m_ownerLock;
    PingRound* m_owner = nullptr;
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
    // The current probe's thread: joined once the probe is handed back, left to end on its own
    // when the round goes during a probe.
    std::thread m_probeThread;
    std::vector<PingListRow> m_rows;
    bool m_running = false;
};

// Makes a tree widget the latency list: two columns (300 pixels and the rest), no header, rows
// selected whole, read-only.
void SetupPingList(QTreeWidget* list);

// Replaces the list's rows with `rows`.
void FillPingList(QTreeWidget* list, const std::vector<PingListRow>& rows);

}  // namespace qelv
