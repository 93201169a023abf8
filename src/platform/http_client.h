/*
 * Declares the factory that hands callers an HttpClient without naming its backend.
 */
#pragma once

#include <memory>

#include "core/ports/http_client.h"

namespace qelv {

std::unique_ptr<HttpClient> CreateHttpClient(HttpTimeouts timeouts = {});

}  // namespace qelv
