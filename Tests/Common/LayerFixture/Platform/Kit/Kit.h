#pragma once
struct Kit {};
