// The source of a target that exists only to compile precompiled headers for others.
int main() { return 0; }
