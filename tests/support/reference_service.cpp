/*
 * Converts between Qt's JSON types and the text that ReferenceServiceClient exchanges, and keeps
 * no state of its own. The methods hide the base's methods of the same names, so each call names
 * the base class.
 */
#include "support/reference_service.h"

#include <QJsonDocument>

namespace qelv::test {
namespace {

std::string Compact(const QJsonDocument& document) {
    return document.toJson(QJsonDocument::Compact).toStdString();
}

QJsonDocument Parsed(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json));
}

}  // namespace

bool ReferenceService::SetReplies(const QJsonArray& replies) {
    return ReferenceServiceClient::SetReplies(Compact(QJsonDocument(replies)));
}

bool ReferenceService::PushReply(const QJsonObject& reply) {
    return ReferenceServiceClient::PushReply(Compact(QJsonDocument(reply)));
}

bool ReferenceService::SetDefault(const QJsonObject& reply) {
    return ReferenceServiceClient::SetDefault(Compact(QJsonDocument(reply)));
}

QJsonArray ReferenceService::Requests(const QString& kind) const {
    // A failed request yields an empty text, which parses to a null document and so to an empty
    // array, just as if nothing had been recorded.
    return Parsed(ReferenceServiceClient::Requests(kind.toStdString())).array();
}

QJsonObject ReferenceService::VerifyLoginUrl(const std::string& url,
                                             const std::string& password) const {
    return Parsed(ReferenceServiceClient::VerifyLoginUrl(url, password)).object();
}

}  // namespace qelv::test
