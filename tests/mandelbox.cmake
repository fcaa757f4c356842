# The two mandelbox scenes, evaluated on the GPU.
vantorel_test(mandelbox_scenes_test mandelbox_scenes_test.cpp GL)
