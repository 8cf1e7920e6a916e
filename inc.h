/* Defines a variable, so two translation units including it clash at link. */
int a;
