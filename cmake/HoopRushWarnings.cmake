# Warnings as errors on our own code only: apply with hr_target_warnings(<target>).
# Third-party headers come in as SYSTEM includes through their imported targets.
function(hr_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Werror -Wnon-virtual-dtor -Woverloaded-virtual
        -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wshadow=local)
    endif()
endfunction()

# One call per library/executable of ours: C++20, the root include path and the warnings.
function(hr_setup_target target)
    target_include_directories(${target} PUBLIC "${HR_ROOT}")
    target_compile_features(${target} PUBLIC cxx_std_20)
    hr_target_warnings(${target})
endfunction()
