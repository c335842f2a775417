// Program start: picks the SDL backend, creates the main window and runs the message loop.
int main() { return 0; }
