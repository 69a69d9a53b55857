#include "tools/audio_switcher/store/audio_switcher_store.h"
