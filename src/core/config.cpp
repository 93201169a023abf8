#include "core/config.h"

#include "qelv_build_config.h"

namespace qelv {

Config BuiltInConfig() {
    return Config{QELV_MAIN_HOST,    QELV_TELECOM_HOST,  QELV_NETCOM_HOST,
                  QELV_TIETONG_HOST, QELV_SIGN_CONSTANT, {QELV_SCRAMBLE_OFFSETS}};
}

}  // namespace qelv
