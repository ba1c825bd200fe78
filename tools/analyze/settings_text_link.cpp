// analyze reads settings texts with the parser of mksettings, so that both refuse the same lines.
#include "../mksettings/settings_text.cpp"
