#pragma once
// The "AudioTest" scene (`harbor --scene AudioTest`): a synthesised tone, then a noise burst,
// while a 3D engine hum circles the listener, all made with the synthesis toolkit. It plays
// through whatever audio device the app opened (the null one when there is no sound card).

namespace content {

void RegisterAudioTestScene();

}  // namespace content
