// noop: a program that does nothing, linked statically where the build links statically: the
// cost of one process start and end, the floor of any program that RELAYHUB starts.
int main() { return 0; }
