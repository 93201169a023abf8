#pragma once

#include <memory>
#include <string>

#include "core/ports/http_client.h"

namespace qelv {

// The fetch of CreateHttpClient that trusts, besides the system's store, the authorities in
// `authorityPem` (PEM text). The seam through which tests hand it the throw-away authority of
// their HTTPS service; the program never calls it, so nothing a user sets changes what is trusted.
std::unique_ptr<HttpClient> CreateHttpClientTrusting(std::string authorityPem,
                                                     HttpTimeouts timeouts = {});

}  // namespace qelv
