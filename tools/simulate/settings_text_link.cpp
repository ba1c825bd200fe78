// simulate reads settings texts with the parser of mksettings, so that its checks and mksettings
// agree on every field.
#include "../mksettings/settings_text.cpp"
