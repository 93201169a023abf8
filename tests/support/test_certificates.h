#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>

namespace qelv::test {

// The throw-away authority and server certificates of test_certificates.sh, made with the openssl
// command in a temporary folder that goes with this object.
class TestCertificates {
public:
    // False, with the reason in Error(), when they could not be made.
    bool Make();
    const QString& Error() const { return m_error; }

    // The path of one of the script's files, such as "good.pem" or "server.key".
    std::string Path(const char* name) const;
    // authority.pem's text, for the fetch's test seam.
    std::string AuthorityPem() const;

private:
    QTemporaryDir m_dir;
    QString m_error;
};

}  // namespace qelv::test
