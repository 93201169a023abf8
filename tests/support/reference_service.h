#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <string>

#include "support/reference_service_client.h"

namespace qelv::test {

// The reference service's client with Qt's JSON types, for the tests and benchmarks that have Qt.
class ReferenceService : public ReferenceServiceClient {
public:
    using ReferenceServiceClient::ReferenceServiceClient;

    bool SetReplies(const QJsonArray& replies);
    bool PushReply(const QJsonObject& reply);
    bool SetDefault(const QJsonObject& reply);
    QJsonArray Requests(const QString& kind = {}) const;
    QJsonObject VerifyLoginUrl(const std::string& url, const std::string& password) const;
};

}  // namespace qelv::test
