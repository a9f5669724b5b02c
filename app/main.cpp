// Placeholder: the program's entry is being built.
int main() { return 0; }
