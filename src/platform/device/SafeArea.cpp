#include "platform/device/SafeArea.h"

#include <SDL.h>

#if defined(__ANDROID__)
#include <jni.h>
#endif

namespace vel {

#if defined(__ANDROID__)

SafeInsets platformSafeInsets(SDL_Window* /*window*/) {
    // VellinorActivity.safeInsets() returns {left, top, right, bottom} in the decor view's pixels,
    // which are the drawable's pixels on Android; null before the view is attached.
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    SafeInsets out;
    if (!env || !activity) return out;
    jclass cls = env->GetObjectClass(activity);
    jmethodID method = cls ? env->GetMethodID(cls, "safeInsets", "()[I") : nullptr;
    if (method) {
        auto values = static_cast<jintArray>(env->CallObjectMethod(activity, method));
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (values && env->GetArrayLength(values) == 4) {
            jint v[4];
            env->GetIntArrayRegion(values, 0, 4, v);
            out = {v[0], v[1], v[2], v[3]};
        }
        if (values) env->DeleteLocalRef(values);
    } else if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(activity);
    return out;
}

#elif defined(__APPLE__) && defined(VELLINOR_IOS)

// SafeAreaIos.mm

#else

SafeInsets platformSafeInsets(SDL_Window* /*window*/) { return {}; }

#endif

}  // namespace vel
