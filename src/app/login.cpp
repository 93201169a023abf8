#include "ui/client_start.h"

int main(int, char** argv) { return qelv::RunClient(argv[0]); }
