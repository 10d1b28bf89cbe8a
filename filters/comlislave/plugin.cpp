/*
 * Hands the host one Comli plug-in object, made on first use.
 */
#include "comli_app.h"

namespace inline_frame {

InlineFilterApp& ThisPlugin()
{
    static comli::ComliApp app(platform::SystemClock::Instance());
    return app;
}

}  // namespace inline_frame
