// Never run: the program qelv_ui_alone exists to be linked (see this folder's CMakeLists.txt).
int main() { return 0; }
