#include "support/reference_service.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>

#include "qelv_build_config.h"
#include "support/service_address.h"

namespace qelv::test {
namespace {

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

QByteArray Perform(const std::string& url, const QByteArray* postBody, long* status,
                   const std::string& token = {}) {
    QByteArray body;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return body;
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (!token.empty()) {
        headers = curl_slist_append(headers, ("X-Control-Token: " + token).c_str());
    }
    if (postBody != nullptr) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
    }
    if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    long http = 0;
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
    if (status != nullptr) *status = http;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return body;
}

}  // namespace

QByteArray PlainGet(const std::string& url, long* status) { return Perform(url, nullptr, status); }

QByteArray PlainPost(const std::string& url, const QByteArray& body, long* status) {
    return Perform(url, &body, status);
}

ReferenceService::~ReferenceService() { Stop(); }

QString ReferenceService::ScriptPath() {
    return QDir(QStringLiteral(QELV_TOOLS_DIR)).filePath(QStringLiteral("reference_service.py"));
}

QStringList ReferenceService::SigningArguments() {
    const int offsets[] = {QELV_SCRAMBLE_OFFSETS};
    QStringList list;
    for (int offset : offsets) list << QString::number(offset);
    return {QStringLiteral("--sign-constant"), QStringLiteral(QELV_SIGN_CONSTANT),
            QStringLiteral("--offsets"), list.join(QLatin1Char(';'))};
}

bool ReferenceService::Start() { return Launch({}); }

bool ReferenceService::StartTls(const std::string& certificateFile, const std::string& keyFile) {
    return Launch({QStringLiteral("--tls-cert"), QString::fromStdString(certificateFile),
                   QStringLiteral("--tls-key"), QString::fromStdString(keyFile)});
}

bool ReferenceService::Launch(const QStringList& extraArguments) {
    Stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{ScriptPath(), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--exit-with-stdin")};
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        args << QStringLiteral("--bind") << QString::fromLatin1(address);
    }
    args << SigningArguments() << extraArguments;
    m_process->start(QStringLiteral("python3"), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    const auto readLine = [&] {
        QByteArray line;
        while (!line.endsWith('\n') && timer.elapsed() < 20000) {
            if (!m_process->canReadLine() && !m_process->waitForReadyRead(1000)) {
                if (m_process->state() != QProcess::Running) break;
                continue;
            }
            line += m_process->readLine();
        }
        return line;
    };
    const QByteArray line = readLine();
    if (!line.startsWith("PORT ")) {
        m_error =
            QStringLiteral("the service did not report its port: ") + QString::fromLocal8Bit(line);
        Stop();
        return false;
    }
    m_port = line.mid(5).trimmed().toInt();
    const QByteArray tokenLine = readLine();
    if (!tokenLine.startsWith("TOKEN ")) {
        m_error = QStringLiteral("the service did not report its control token: ") +
                  QString::fromLocal8Bit(tokenLine);
        Stop();
        return false;
    }
    m_token = tokenLine.mid(6).trimmed().toStdString();
    m_scheme = "http";
    m_controlPort = m_port;
    if (!extraArguments.isEmpty()) {
        const QByteArray controlLine = readLine();
        if (!controlLine.startsWith("CONTROL ")) {
            m_error = QStringLiteral("the service did not report its control port: ") +
                      QString::fromLocal8Bit(controlLine);
            Stop();
            return false;
        }
        m_scheme = "https";
        m_controlPort = controlLine.mid(8).trimmed().toInt();
    }
    return m_port > 0 && m_controlPort > 0 && !m_token.empty();
}

void ReferenceService::Stop() {
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_port = 0;
    m_controlPort = 0;
    m_token.clear();
}

std::string ReferenceService::HostPort() const {
    return ServiceAddress{m_port, m_scheme}.HostPort();
}

std::string ReferenceService::BaseUrl() const { return ServiceAddress{m_port, m_scheme}.BaseUrl(); }

std::string ReferenceService::CheckPassUrl() const {
    return ServiceAddress{m_port, m_scheme}.CheckPassUrl();
}

Config ReferenceService::CreateConfig() const {
    return ServiceAddress{m_port, m_scheme}.CreateConfig();
}

std::string ReferenceService::ControlUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_controlPort);
}

bool ReferenceService::Post(const std::string& path, const QByteArray& body) {
    long status = 0;
    Perform(ControlUrl() + path, &body, &status, m_token);
    return status == 200;
}

bool ReferenceService::SetReplies(const QJsonArray& replies) {
    return Post("/control/replies", QJsonDocument(replies).toJson(QJsonDocument::Compact));
}

bool ReferenceService::PushReply(const QJsonObject& reply) {
    return Post("/control/push", QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

bool ReferenceService::PushCommands(const std::string& finishText) {
    // The service sends the reply in GBK; JSON carries it as Unicode.
    QJsonObject reply;
    reply.insert(QStringLiteral("reply"), QString::fromUtf8(finishText));
    return PushReply(reply);
}

bool ReferenceService::SetDefault(const QJsonObject& reply) {
    return Post("/control/default", QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

bool ReferenceService::Reset() { return Post("/control/reset", "null"); }

QJsonArray ReferenceService::Requests() const {
    return QJsonDocument::fromJson(
               Perform(ControlUrl() + "/control/requests", nullptr, nullptr, m_token))
        .array();
}

QJsonArray ReferenceService::Requests(const QString& kind) const {
    QJsonArray out;
    for (const QJsonValue& entry : Requests()) {
        if (entry.toObject().value(QStringLiteral("kind")).toString() == kind) out.append(entry);
    }
    return out;
}

QJsonObject ReferenceService::VerifyLoginUrl(const std::string& url,
                                             const std::string& password) const {
    QProcess process;
    QStringList args{ScriptPath(), QStringLiteral("verify-url"), QString::fromLatin1(url),
                     QStringLiteral("--password"), QString::fromLatin1(password)};
    args << SigningArguments();
    process.start(QStringLiteral("python3"), args);
    if (!process.waitForFinished(20000)) return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

int ClosedPort() {
    // Bind a port, then release it: nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 9;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 9;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

FakeBrowser::FakeBrowser() {
    if (!m_dir.isValid()) return;
    const QString script = m_dir.filePath(QStringLiteral("browser.sh"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray dir = m_dir.path().toLocal8Bit();
    dir.replace('\'', "'\\''");
    file.write(
        "#!/bin/sh\n"
        "dir='" +
        dir +
        "'\n"
        "name=\"$dir/launch.$(date +%s%N).$$\"\n"
        "printf '%s\\0' \"$#\" \"$@\" > \"$name.tmp\" && mv \"$name.tmp\" \"$name\"\n");
    file.close();
    m_valid = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::string FakeBrowser::Path() const {
    return m_dir.filePath(QStringLiteral("browser.sh")).toStdString();
}

std::vector<QByteArrayList> FakeBrowser::Launches() const {
    QDir dir(m_dir.path());
    QStringList names = dir.entryList({QStringLiteral("launch.*")}, QDir::Files, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.endsWith(QStringLiteral(".tmp")); }),
                names.end());
    std::vector<QByteArrayList> launches;
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArrayList fields = file.readAll().split('\0');
        if (!fields.isEmpty()) fields.removeLast();  // after the last terminator
        if (fields.isEmpty()) continue;
        const int count = fields.takeFirst().toInt();
        while (fields.size() > count) fields.removeLast();
        launches.push_back(fields);
    }
    return launches;
}

std::vector<QByteArrayList> FakeBrowser::WaitForLaunches(std::size_t count, int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    std::vector<QByteArrayList> launches = Launches();
    while (launches.size() < count && timer.elapsed() < timeoutMs) {
        QThread::msleep(20);
        launches = Launches();
    }
    return launches;
}

}  // namespace qelv::test
