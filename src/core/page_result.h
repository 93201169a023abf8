#pragma once

#include <string>

namespace qelv {

// The outcome of one HTTP GET, before the fall-back rules are applied.
struct PageResult {
    enum class Status {
        Ok,             // a reply came: `body` holds it (possibly empty)
        SessionFailed,  // no HTTP session could be had: `error` holds the code
        OpenFailed,     // the URL could not be opened: no connection, no name, time-out, refused,
                        // a redirect from https to http
    };
    Status status = Status::OpenFailed;
    std::string body;
    int error = 0;
    // The body reached the rule's maximum and was read no further; `body` holds the bytes up to it.
    bool cut = false;
};

}  // namespace qelv
