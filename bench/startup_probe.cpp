// The client's start-up for the start-up benchmark: the program's own start, with the time from
// the driver's start stamp to the window's first map printed, and the program ended there.
//   usage: qelv_startup_probe <start-ns>
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/client_start.h"
#include "first_map.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <start-ns>\n", argv[0]);
        return 2;
    }
    FirstMap watch(std::atoll(argv[1]));
    return qelv::RunClient({argv[0]}, [&watch](QWidget&) { qApp->installEventFilter(&watch); });
}
