#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>

namespace qelv::test {

// The reference service started as the tests' fixture starts it (reference_service.sh), for the
// benchmarks, which run outside CTest; it stops with this object. ReferenceServiceClient(State())
// starts instances on it.
class ServiceHost {
public:
    ServiceHost() = default;
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;
    ~ServiceHost();

    // False, with the reason in Error(), when the service did not start.
    bool Start();
    std::string State() const;
    const QString& Error() const { return m_error; }

private:
    bool Run(const QStringList& arguments);

    QTemporaryDir m_dir;
    bool m_started = false;
    QString m_error;
};

}  // namespace qelv::test
