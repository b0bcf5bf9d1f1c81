package com.tallowick.vellinor;

import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;

import org.libsdl.app.SDLActivity;

/** SDL's activity, with what the game asks of the phone: its libraries, and the notch's strips. */
public class VellinorActivity extends SDLActivity {
    // {left, top, right, bottom} in pixels, written on the UI thread, read from the game's.
    private volatile int[] insets = {0, 0, 0, 0};

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_ttf", "SDL2_mixer", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        if (Build.VERSION.SDK_INT >= 28) {
            WindowManager.LayoutParams lp = getWindow().getAttributes();
            lp.layoutInDisplayCutoutMode = WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(lp);
            getWindow().getDecorView().setOnApplyWindowInsetsListener(new View.OnApplyWindowInsetsListener() {
                @Override
                public WindowInsets onApplyWindowInsets(View v, WindowInsets windowInsets) {
                    DisplayCutout cutout = windowInsets.getDisplayCutout();
                    insets = cutout == null ? new int[] {0, 0, 0, 0}
                                            : new int[] {cutout.getSafeInsetLeft(), cutout.getSafeInsetTop(),
                                                         cutout.getSafeInsetRight(), cutout.getSafeInsetBottom()};
                    return v.onApplyWindowInsets(windowInsets);
                }
            });
        }
    }

    /** Called by the game over JNI (platformSafeInsets): the strips a notch covers, in pixels. */
    public int[] safeInsets() {
        return insets.clone();
    }
}
